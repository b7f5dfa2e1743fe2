// Ray casts, sphere casts and overlaps: nearest hit, triggers only when asked, layer masks, shapes of
// every kind, and static geometry that code moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"

namespace {
using namespace eng;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Each test builds its own engine, so objects made in one test cannot be hit in another. The
// helpers return references into the engine's scene, which stay usable because the engine lives as
// long as the fixture.
class PhysicsQueries : public ::testing::Test {
 protected:
  Engine e;
  // Members are initialised in the order they are declared, so this must stay below the engine it
  // is taken from.
  PhysicsWorld& world = PhysicsWorld::Of(e);

  // A row of unit boxes along +z: a trigger at 3, a wall on layer 8 at 5, a wall at 10.
  void Row() {
    // Positions are centres and each box is one unit deep, so seen from the origin the front faces
    // lie at z 2.5, 4.5 and 9.5. The distances expected in the tests are these faces, not the
    // centres.
    Box("gate", {0, 0, 3}, true);
    Box("near", {0, 0, 5}, false).layer = 8;
    Box("far", {0, 0, 10}, false);
  }
  // Returns the object so that callers can still set its layer or turn it. The layer is therefore
  // assigned after the collider was added, and the mask tests rely on queries honouring it all the
  // same.
  GameObject& Box(const std::string& name, glm::vec3 pos, bool trigger, glm::vec3 size = glm::vec3(1.f)) {
    GameObject& go = e.CreateObject(name);
    go.transform().SetPosition(pos);
    go.AddComponent<BoxCollider>(size).SetIsTrigger(trigger);
    return go;
  }
  // A hit without an object becomes "-", the same mark the case tables use for a miss.
  std::string Name(const RaycastHit& h) const { return h.gameObject ? h.gameObject->name : "-"; }
};

struct RayCase {
  // Becomes the suffix of the generated gtest name, so it must be unique within the suite and made
  // of letters, digits or underscores.
  const char* name;
  std::uint32_t mask;
  QueryTriggers triggers;
  float maxDistance;
  const char* expectHit;  // "-" for none
  // Compared only when something was hit; a case that expects "-" just carries 0.
  float expectDistance;
};
class PhysicsRayFilters : public PhysicsQueries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRayFilters, HitTheNearestColliderThatPasses) {
  Row();
  const RayCase& rc = GetParam();
  RaycastHit hit;
  // The direction has length 2 on purpose. Distances are expected in world units, so the near wall
  // must come back at 4.5 and not at 2.25, and the maximum distance is measured the same way.
  const bool got = world.Raycast({0, 0, 0}, {0, 0, 2}, rc.maxDistance, hit, rc.mask, rc.triggers);
  EXPECT_EQ(got ? Name(hit) : "-", rc.expectHit);
  if (got) {
    EXPECT_NEAR(hit.distance, rc.expectDistance, 1e-3f);
    // The ray starts at the origin and runs along z, so the z of the hit point equals the distance
    // travelled.
    EXPECT_NEAR(hit.point.z, rc.expectDistance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);
    EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<BoxCollider>());
    // Without a rigidbody the reported transform is the collider's own object; with one it is the
    // body's, as the test of the car below checks.
    EXPECT_EQ(hit.transform, &hit.gameObject->transform());
    EXPECT_EQ(hit.rigidbody, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsFilters, PhysicsRayFilters,
    ::testing::Values(RayCase{"IgnoresTriggersByDefault", kAllLayers, QueryTriggers::Ignore, kInf, "near", 4.5f},
                      RayCase{"TriggersWhenAsked", kAllLayers, QueryTriggers::Collide, kInf, "gate", 2.5f},
                      RayCase{"LayerMaskSkipsLayer8", ~(1u << 8), QueryTriggers::Ignore, kInf, "far", 9.5f},
                      RayCase{"OnlyLayer8", 1u << 8, QueryTriggers::Collide, kInf, "near", 4.5f},
                      RayCase{"TooShort", kAllLayers, QueryTriggers::Ignore, 4.f, "-", 0.f},
                      RayCase{"JustLongEnough", kAllLayers, QueryTriggers::Ignore, 4.6f, "near", 4.5f},
                      RayCase{"EmptyMask", 0u, QueryTriggers::Collide, kInf, "-", 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueries, RaycastAllReturnsEveryHitNearestFirst) {
  Row();
  std::vector<RaycastHit> hits;
  // Looking back from z 20 the ray meets the rear faces at 10.5, 5.5 and 3.5, which gives
  // distances 9.5, 14.5 and 16.5 and the reverse of the order in which the boxes were made.
  world.RaycastAll({0, 0, 20}, {0, 0, -1}, kInf, hits, kAllLayers, QueryTriggers::Collide);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(Name(hits[0]), "far");
  EXPECT_EQ(Name(hits[1]), "near");
  EXPECT_EQ(Name(hits[2]), "gate");
  EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 16.5f, 1e-3f);
  // The form that returns the vector is called without a trigger setting, so it must leave out the
  // gate and find the two walls.
  EXPECT_EQ(world.RaycastAll({0, 0, 20}, {0, 0, -1}, kInf).size(), 2u);
}

TEST_F(PhysicsQueries, HitsOnABodyNameTheChildColliderAndTheBody) {
  GameObject& car = e.CreateObject("car");
  car.transform().SetPosition({0, 0, 6});
  auto& rb = car.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  GameObject& bumper = e.CreateObject("bumper", &car);
  // The bumper's centre is at world z 5 and it is 0.5 deep, so its front face is at 4.75. The roof
  // spans y 0.9 to 1.1, out of the way of the ray at y 0.
  bumper.transform().SetLocalPosition({0, 0, -1});
  auto& box = bumper.AddComponent<BoxCollider>(glm::vec3(2, 1, 0.5f));
  GameObject& roof = e.CreateObject("roof", &car);
  roof.transform().SetLocalPosition({0, 1, 0});
  roof.AddComponent<BoxCollider>(glm::vec3(2, 0.2f, 2));
  roof.layer = 9;
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_EQ(hit.gameObject, &bumper);
  EXPECT_EQ(hit.rigidbody, &rb);
  // The collider and game object name the child that was struck, while the transform is that of
  // the body that carries it.
  EXPECT_EQ(hit.transform, &car.transform());
  EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
  // The roof alone, by its own layer, although it is part of the same body.
  ASSERT_TRUE(world.Raycast({0, 5, 6}, {0, -1, 0}, 100.f, hit, 1u << 9));
  EXPECT_EQ(hit.gameObject, &roof);
  // The roof covers z 5 to 7 and the bumper ends at z 5.25, so at z 6 the roof is the one thing
  // below. With layer 9 out of the mask nothing is left to hit.
  EXPECT_FALSE(world.Raycast({0, 5, 6}, {0, -1, 0}, 100.f, hit, ~(1u << 9) & ~1u));
}

// A body of many parts keeps them in a tree that rays walk in the body's own (turned, moved) frame:
// each ray finds exactly the part under it, and a ray along the row finds every part in order.
TEST_F(PhysicsQueries, RaysFindTheRightPartOfABodyOfManyParts) {
  constexpr int kParts = 8;
  GameObject& train = e.CreateObject("train");
  // A quarter turn about y carries local +Z onto world +X, so part i ends up at world x 3 + 2i,
  // for example x 7 for part 2, all at z 5.
  train.transform().SetPositionAndRotation({3, 0, 5}, glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
  train.AddComponent<Rigidbody>().isKinematic = true;
  std::vector<GameObject*> parts;
  for (int i = 0; i < kParts; ++i) {
    GameObject& part = e.CreateObject("part" + std::to_string(i), &train);
    part.transform().SetLocalPosition({0, 0, 2.f * static_cast<float>(i)});  // along local +Z, world +X
    part.AddComponent<BoxCollider>(glm::vec3(1.f));
    parts.push_back(&part);
  }
  RaycastHit hit;
  for (int i = 0; i < kParts; ++i) {
    SCOPED_TRACE(i);
    const float x = 3.f + 2.f * static_cast<float>(i);
    ASSERT_TRUE(world.Raycast({x, 5, 5}, {0, -1, 0}, 10.f, hit));
    EXPECT_EQ(hit.gameObject, parts[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Parts are 1 wide and 2 apart, so one unit past a centre is the middle of a gap: part 0 ends
    // at x 3.5, the ray falls at 4 and part 1 begins at 4.5.
    EXPECT_FALSE(world.Raycast({x + 1.f, 5, 5}, {0, -1, 0}, 10.f, hit)) << "the gap after the part";
  }
  std::vector<RaycastHit> all;
  // With an output vector the call returns the number of hits. Later lines index the vector, so a
  // wrong count has to stop the test here.
  ASSERT_EQ(world.RaycastAll({0, 0, 5}, {1, 0, 0}, 100.f, all), static_cast<std::size_t>(kParts));
  for (int i = 0; i < kParts; ++i) EXPECT_EQ(all[static_cast<std::size_t>(i)].gameObject, parts[static_cast<std::size_t>(i)]);
}

TEST_F(PhysicsQueries, ShapesOfEveryKindAreHitWhereTheyAre) {
  GameObject& ball = e.CreateObject("ball");
  ball.transform().SetPosition({0, 0, 10});
  ball.AddComponent<SphereCollider>(1.f);
  GameObject& pole = e.CreateObject("pole");
  pole.transform().SetPosition({5, 0, 10});
  pole.AddComponent<CapsuleCollider>(0.5f, 4.f, 1);
  GameObject& big = e.CreateObject("big");
  big.transform().SetPosition({-5, 0, 10});
  big.transform().SetLocalScale(glm::vec3(3.f));
  big.AddComponent<BoxCollider>(glm::vec3(1.f));
  GameObject& turned = e.CreateObject("turned");
  turned.transform().SetPosition({10, 0, 10});
  turned.transform().SetEulerAngles({0, 45, 0});
  turned.AddComponent<BoxCollider>(glm::vec3(1.f));
  GameObject& road = e.CreateObject("road");
  road.transform().SetPosition({0, -2, 0});
  road.transform().SetLocalScale({10, 1, 10});
  // By the right-hand rule both triangles wind to face down, yet the probe from above expects a
  // hit with an upward normal. The normal reported must therefore be turned towards the ray, not
  // taken straight from the winding.
  road.AddComponent<MeshCollider>().SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});

  struct Probe {
    glm::vec3 from, dir;
    const char* hit;
    float distance;
    // A zero vector means the direction is not checked. The turned box is struck on an edge, where
    // either adjoining face would be a fair answer.
    glm::vec3 normal;
  };
  // The expected distances follow from the shapes: the big box has half size 1.5 after scaling, so
  // its face is at 10 - 1.5 = 8.5 and y 1.4 still falls inside it. The box turned by 45 degrees
  // points a corner at the ray, half a diagonal, about 0.707, before its centre.
  const Probe probes[] = {
      {{0, 0, 0}, {0, 0, 1}, "ball", 9.f, {0, 0, -1}},
      {{5, 1.f, 0}, {0, 0, 1}, "pole", 9.5f, {0, 0, -1}},    // the cylinder part
      {{-5, 1.4f, 0}, {0, 0, 1}, "big", 8.5f, {0, 0, -1}},   // scaled to 3 m
      {{8, 5, 8}, {0, -1, 0}, "road", 7.f, {0, 1, 0}},       // mesh scaled to 20 m
      {{12, 5, 0}, {0, -1, 0}, "-", 0.f, {0, 0, 0}},         // past the road's edge
      {{10, 0, 0}, {0, 0, 1}, "turned", 10.f - std::sqrt(0.5f), {0, 0, 0}},  // onto its edge
      {{10, 0.3f, 10}, {0, 0, 1}, "-", 0.f, {0, 0, 0}},      // from inside: nothing
      {{0, 0, 10}, {1, 0, 0}, "pole", 4.5f, {-1, 0, 0}},    // out of the ball, to the next
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.hit);
    RaycastHit hit;
    const bool got = world.Raycast(p.from, p.dir, 100.f, hit);
    EXPECT_EQ(got ? Name(hit) : "-", p.hit);
    // After a miss there is no hit to inspect, so the remaining checks are skipped.
    if (!got) continue;
    EXPECT_NEAR(hit.distance, p.distance, 2e-3f);
    if (p.normal != glm::vec3(0.f)) EXPECT_NEAR(glm::dot(hit.normal, p.normal), 1.f, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal), 1.f, 1e-4f);
    EXPECT_LT(glm::dot(hit.normal, p.dir), 0.f) << "normals face the ray";
  }
}

// Rays cast together (a car's wheels) hit exactly what one Raycast each would, except the body they
// leave out: its parts are passed through, even where they lie under the rays' origins.
struct NearbyCase {
  const char* name;
  std::uint32_t mask;
  QueryTriggers triggers;
  // Guards against a test that passes because both sides find nothing.
  int minHits;  // rays that reach something past the car
};
class PhysicsRaysNearby : public PhysicsQueries, public ::testing::WithParamInterface<NearbyCase> {};

TEST_P(PhysicsRaysNearby, HitWhatSingleRaysHitPastTheIgnoredBody) {
  const NearbyCase& nc = GetParam();
  GameObject& road = e.CreateObject("road");
  road.transform().SetPosition({0, -2, 0});
  road.transform().SetLocalScale({10, 1, 10});
  // The road lies at y -2 and the wheel rays reach down to y -2.5, so each wheel ray has ground
  // within reach when the mask lets the road through.
  road.AddComponent<MeshCollider>().SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});
  Box("kerb", {1.5f, -1.5f, 0}, false, {1, 1, 6}).layer = 8;
  Box("puddle", {-1.5f, -1.8f, 1}, true, {1, 0.2f, 1});
  GameObject& stone = e.CreateObject("stone");
  stone.transform().SetPosition({-1.5f, -1.8f, -1.5f});
  stone.AddComponent<SphereCollider>(0.4f);
  GameObject& turned = Box("ramp", {0.f, -1.9f, 2.5f}, false, {2, 0.4f, 1});
  turned.transform().SetEulerAngles({20, 30, 0});
  // The car: a floor of many parts (kept in a tree), a bumper below the front axle, a trigger
  // around it all, and a second body parked under its rear.
  GameObject& car = e.CreateObject("car");
  car.transform().SetPositionAndRotation({0, 0, 0}, glm::angleAxis(glm::radians(10.f), glm::vec3(0, 1, 0)));
  Rigidbody& body = car.AddComponent<Rigidbody>();
  body.isKinematic = true;
  // The parts are 0.6 deep and 0.6 apart, so they join into one floor from local z -1.8 to 1.8.
  // Its top is at y -0.2, just under the wheel rays' origins at y 0.
  for (int i = 0; i < 6; ++i) {
    GameObject& part = e.CreateObject("floor" + std::to_string(i), &car);
    part.transform().SetLocalPosition({0, -0.3f, -1.5f + 0.6f * static_cast<float>(i)});
    part.AddComponent<BoxCollider>(glm::vec3(2.f, 0.2f, 0.6f));
  }
  // The ray at x 0, z 1.45 crosses the floor and then this bumper, so passing through just the
  // first part of the ignored body would not be enough.
  GameObject& bumper = e.CreateObject("bumper", &car);
  bumper.transform().SetLocalPosition({0, -0.9f, 1.5f});
  bumper.AddComponent<BoxCollider>(glm::vec3(2.f, 0.3f, 0.3f));
  GameObject& zone = e.CreateObject("zone", &car);
  // The wheel rays start inside this trigger. It belongs to the car, so it must not be reported
  // even when triggers are asked for.
  zone.AddComponent<BoxCollider>(glm::vec3(4.f, 4.f, 6.f)).SetIsTrigger(true);
  GameObject& trolley = e.CreateObject("trolley");
  trolley.transform().SetPosition({-0.9f, -1.4f, -1.4f});
  // Leaving out the car must not leave out other bodies: the rays at x -0.9 and z -1.5 or -1.4
  // should stop on the trolley's top at y -1.15 when the mask includes it.
  trolley.AddComponent<Rigidbody>().isKinematic = true;
  trolley.AddComponent<BoxCollider>(glm::vec3(0.5f));

  // Wheels of the car, and rays that miss, hit the car only, start inside things, and one bad one.
  std::vector<RayQuery> rays;
  // Fills in the question only; the batch call writes the answer into the same element, in its hit
  // flag and result.
  auto ray = [&](glm::vec3 from, glm::vec3 dir, float reach) {
    RayQuery q;
    q.origin = from;
    q.direction = dir;
    q.maxDistance = reach;
    rays.push_back(q);
  };
  const glm::vec3 down(0, -1, 0);
  for (float x : {-1.5f, -0.9f, 0.f, 0.9f, 1.5f}) {
    for (float z : {-1.5f, -1.4f, 1.f, 1.45f, 2.5f}) ray({x, 0.f, z}, down, 2.5f);
  }
  ray({0, 0, 0}, down, 0.5f);          // reaches only the car's own floor
  ray({0, 0, 0}, {0, 0, 0}, 1.f);      // bad: no direction
  ray({-1.5f, -1.8f, 1}, down, 1.f);   // starts inside the puddle
  ray({-3, -1.5f, 0}, {1, 0, 0}, 6.f); // sideways under the car
  ray({12, 0, 0}, down, 5.f);          // past the road's edge
  ray({0, 0, 0}, down, 0.f);           // no length: no error, no hit

  LogCapture log;
  world.RaycastNearby(rays, &body, nc.mask, nc.triggers);
  // The ray without a direction accounts for the one error. The ray of zero length must add none,
  // and neither may spoil the rest of the batch.
  EXPECT_EQ(log.errorLines().size(), 1u) << log.joined(LogLevel::Error);
  int hits = 0;
  for (std::size_t i = 0; i < rays.size(); ++i) {
    const RayQuery& q = rays[i];
    SCOPED_TRACE("ray " + std::to_string(i));
    std::vector<RaycastHit> all;
    // For the ray without a direction the list stays empty, so the comparison below demands that
    // it reports no hit.
    if (glm::length(q.direction) > 0.f) world.RaycastAll(q.origin, q.direction, q.maxDistance, all, nc.mask, nc.triggers);
    // RaycastAll sorts nearest first, so the first entry that is not on the car is the answer
    // expected from the batch. Static colliders have a null rigidbody and therefore pass this
    // filter.
    const auto want = std::find_if(all.begin(), all.end(), [&](const RaycastHit& h) { return h.rigidbody != &body; });
    // Must be an ASSERT, because the checks below dereference the entry found.
    ASSERT_EQ(q.hit, want != all.end());
    if (!q.hit) continue;
    ++hits;
    EXPECT_EQ(Name(q.result), Name(*want));
    EXPECT_EQ(q.result.collider, want->collider);
    EXPECT_EQ(q.result.rigidbody, want->rigidbody);
    EXPECT_EQ(q.result.transform, want->transform);
    EXPECT_NEAR(q.result.distance, want->distance, 1e-5f);
    EXPECT_NEAR(glm::length(q.result.point - want->point), 0.f, 1e-5f);
    EXPECT_NEAR(glm::dot(q.result.normal, want->normal), 1.f, 1e-5f);
  }
  EXPECT_GE(hits, nc.minHits);
}

// With the road in the mask all 25 wheel rays can land, well above 20. With layer 8 alone the kerb
// remains: it spans x 1 to 2 and z -3 to 3, so the five wheel rays at x 1.5 are sure to meet it.
INSTANTIATE_TEST_SUITE_P(
    PhysicsFilters, PhysicsRaysNearby,
    ::testing::Values(NearbyCase{"Solids", kAllLayers, QueryTriggers::Ignore, 20},
                      NearbyCase{"WithTriggers", kAllLayers, QueryTriggers::Collide, 20},
                      NearbyCase{"NotLayer8", ~(1u << 8), QueryTriggers::Ignore, 20},
                      NearbyCase{"OnlyLayer8AndTriggers", 1u << 8, QueryTriggers::Collide, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueries, SphereCastReportsHowFarTheCentreTravels) {
  Row();
  RaycastHit hit;
  ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100.f, hit));
  EXPECT_EQ(Name(hit), "near");  // the trigger on the way is ignored
  // The wall's face is at 4.5 and the radius is 0.5, so the centre stops at 4, while the contact
  // point lies on the face itself.
  EXPECT_NEAR(hit.distance, 4.f, 0.02f);
  EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
  EXPECT_NEAR(hit.normal.z, -1.f, 0.01f);
  // A sphere that starts inside a trigger does not report it; the wall behind is found.
  ASSERT_TRUE(world.SphereCast({0, 0, 3}, 0.5f, {0, 0, 1}, 100.f, hit, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(Name(hit), "near");
  // At y 3 the sphere's underside is at 2.5, well above the boxes' tops at 0.5.
  EXPECT_FALSE(world.SphereCast({0, 3, 0}, 0.5f, {0, 0, 1}, 100.f, hit));
}

TEST_F(PhysicsQueries, OverlapSphereListsEachTouchingColliderOnce) {
  Row();
  GameObject& car = e.CreateObject("car");
  car.transform().SetPosition({0, 0, 4});
  car.AddComponent<Rigidbody>().isKinematic = true;
  // Two colliders on one body share a name, so "part" must appear twice in the lists: once for
  // each collider, not once for the body.
  for (float x : {-0.3f, 0.3f}) {
    GameObject& part = e.CreateObject("part", &car);
    part.transform().SetLocalPosition({x, 0, 0});
    part.AddComponent<SphereCollider>(0.2f);
  }
  // Sorting keeps the comparison free of the order in which the overlap happens to list its
  // colliders.
  auto names = [&](QueryTriggers t, std::uint32_t mask) {
    std::vector<std::string> out;
    for (Collider* c : world.OverlapSphere({0, 0, 4}, 1.2f, mask, t)) out.push_back(c->gameObject().name);
    std::sort(out.begin(), out.end());
    return out;
  };
  // The sphere covers z 2.8 to 5.2. It reaches the gate, which ends at 3.5, and the near wall,
  // which begins at 4.5, but not the far wall at 9.5.
  EXPECT_EQ(names(QueryTriggers::Ignore, kAllLayers), (std::vector<std::string>{"near", "part", "part"}));
  EXPECT_EQ(names(QueryTriggers::Collide, kAllLayers), (std::vector<std::string>{"gate", "near", "part", "part"}));
  EXPECT_EQ(names(QueryTriggers::Collide, ~(1u << 8)), (std::vector<std::string>{"gate", "part", "part"}));
  EXPECT_TRUE(world.OverlapSphere({0, 20, 0}, 1.f).empty());
}

TEST_F(PhysicsQueries, StaticGeometryMovedByCodeFollowsAtTheNextSync) {
  GameObject& chunk = Box("chunk", {0, 0, 5}, false);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
  chunk.transform().SetPosition({0, 0, 20});  // recycled ahead of the player
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "queries see the last synced world";
  world.SyncTransforms();
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100.f, hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
  // The collider's own bounds must follow the move as well, not just the answers of the queries.
  EXPECT_NEAR(chunk.GetComponent<BoxCollider>()->bounds().center().z, 20.f, 1e-3f);

  // Moving a parent moves every collider below it; a step syncs as well.
  GameObject& segment = e.CreateObject("segment");
  GameObject& rail = e.CreateObject("rail", &segment);
  rail.transform().SetLocalPosition({0, 0, 2});
  rail.AddComponent<BoxCollider>(glm::vec3(1.f));
  segment.transform().SetPosition({3, 0, 0});
  // No explicit sync here, so the test depends on this tick being long enough to run a physics
  // step. The rail is then at (3, 0, 2), with its face at 1.5.
  e.Tick(0.02);
  ASSERT_TRUE(world.Raycast({3, 0, 0}, {0, 0, 1}, 100.f, hit));
  EXPECT_EQ(hit.gameObject, &rail);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

  // From here a query has to pick up moves by itself: the rail goes to z 12 and is hit at 11.5
  // without a sync or tick, where a stale world would still answer 1.5.
  world.autoSyncTransforms = true;
  segment.transform().SetPosition({3, 0, 10});
  ASSERT_TRUE(world.Raycast({3, 0, 0}, {0, 0, 1}, 100.f, hit));
  EXPECT_NEAR(hit.distance, 11.5f, 1e-3f);
}

TEST_F(PhysicsQueries, BadQueriesAreLoggedAndFindNothing) {
  Row();
  LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RaycastHit hit;
  EXPECT_FALSE(world.Raycast({nan, 0, 0}, {0, 0, 1}, 10.f, hit));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10.f, hit));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, -1.f, hit));
  EXPECT_TRUE(world.RaycastAll({0, 0, 0}, {0, 0, 1}, nan).empty());
  EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.f, {0, 0, 1}, 10.f, hit));
  // The centre lies inside the near wall, so an empty result shows that the negative radius was
  // turned down and not that nothing was there.
  EXPECT_TRUE(world.OverlapSphere({0, 0, 5}, -1.f).empty());
  // One error for each of the six calls above: a NaN origin, a zero direction, a negative
  // distance, a NaN distance, a zero radius and a negative radius.
  EXPECT_EQ(log.errorLines().size(), 6u) << log.joined(LogLevel::Error);
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 0.f, hit)) << "zero length is no error, just no hit";
  EXPECT_EQ(log.errorLines().size(), 6u);
}

}  // namespace
