// Bodies: landing and resting, forces, constraints, kinematic pushing, teleports, compound bodies of
// child colliders, copies of templates, and bad values that must be logged instead of crashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsDefinitions.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"

namespace {
using namespace eng;

// Steps a real Engine and PhysicsWorld by hand, then checks where bodies end up, how fast they
// move and what gets logged. Body gives an object a place and a Rigidbody but no shape, so a test
// adds its colliders before it calls Steps, which drives the simulation in ticks of 0.02 s. The
// parameterised suites share that fixture and take their shape, mode or bad value from a table of
// cases. Counter components record callbacks and LogCapture records errors, so that both can be
// compared after the steps.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Keeps the name of the object that holds the other collider, in order of arrival and with
// repeats. A collider on a child is therefore listed under the child's name, not under that of the
// body above it.
class TriggerCounter : public Component {
 public:
  std::vector<std::string> entered;
  void OnTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().name); }
};

// Counts the callbacks without regard to what was hit, so one visit to a block can add more than
// one.
class CollisionCounter : public Component {
 public:
  int enters = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
};

class PhysicsBodies : public ::testing::Test {
 protected:
  Engine e;
  // Taken from the engine, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  PhysicsWorld& world = PhysicsWorld::Of(e);

  // A box 1 m high centred at y -0.5 has its top face at y 0, so a resting height can be read
  // directly as a distance above the ground.
  GameObject& Ground() {
    GameObject& g = e.CreateObject("ground");
    g.transform().SetPosition({0, -0.5f, 0});
    g.AddComponent<BoxCollider>(glm::vec3(40, 1, 40));
    return g;
  }
  // The body has no collider yet. The caller adds one, on the object itself or on its children,
  // before stepping.
  GameObject& Body(const std::string& name, glm::vec3 pos) {
    GameObject& go = e.CreateObject(name);
    go.transform().SetPosition(pos);
    go.AddComponent<Rigidbody>();
    return go;
  }
  // The sums in these tests count one tick as one physics step of 0.02 s, so 50 steps make one
  // simulated second.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) e.Tick(0.02);
  }
};

struct RestCase {
  const char* name;
  // Runs after Body has added the Rigidbody, so a case can also set constraints or scale the
  // object.
  std::function<void(GameObject&)> addShape;
  float restHeight;  // of the object's origin above the ground
};
class PhysicsLanding : public PhysicsBodies, public ::testing::WithParamInterface<RestCase> {};

TEST_P(PhysicsLanding, FallingBodyLandsOnStaticBoxAndRests) {
  Ground();
  GameObject& go = Body("falling", {0, 4, 0});
  GetParam().addShape(go);
  // 200 steps are 4 s. The longest part, a fall of about 3.5 m, takes some 0.85 s, which leaves
  // the body time to settle and fall asleep.
  Steps(200);
  const glm::vec3 p = go.transform().position();
  EXPECT_NEAR(p.y, GetParam().restHeight, 0.02f);
  EXPECT_NEAR(p.x, 0.f, 0.02f);
  EXPECT_NEAR(p.z, 0.f, 0.02f);
  const Rigidbody& rb = *go.GetComponent<Rigidbody>();
  EXPECT_LT(glm::length(rb.velocity), 0.05f);
  EXPECT_TRUE(rb.IsSleeping());
}

// The expected height is the distance from the lowest point of the shape up to the object's
// origin. It is negative for OffsetCenter: the box is centred 1 m above the origin, so its bottom
// is 0.5 m above it and the origin comes to rest at -0.5.
INSTANTIATE_TEST_SUITE_P(
    PhysicsShapes, PhysicsLanding,
    ::testing::Values(
        RestCase{"Box", [](GameObject& g) { g.AddComponent<BoxCollider>(glm::vec3(1.f)); }, 0.5f},
        RestCase{"Sphere", [](GameObject& g) { g.AddComponent<SphereCollider>(0.5f); }, 0.5f},
        RestCase{"LyingCapsule",
                 [](GameObject& g) {
                   // Without rolling friction a lying capsule rolls away at the slightest touch.
                   g.GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
                   // Direction 0 lays the capsule along x, so it rests on its radius of 0.3 and
                   // its length does not matter.
                   g.AddComponent<CapsuleCollider>(0.3f, 2.f, 0);
                 },
                 0.3f},
        RestCase{"ScaledBox",
                 [](GameObject& g) {
                   g.transform().SetLocalScale(glm::vec3(2.f));
                   // A side of 1 under a scale of 2 makes a 2 m box, which puts the origin 1 m
                   // above the ground.
                   g.AddComponent<BoxCollider>(glm::vec3(1.f));
                 },
                 1.f},
        RestCase{"OffsetCenter",
                 [](GameObject& g) { g.AddComponent<BoxCollider>(glm::vec3(1.f)).SetCenter({0, 1, 0}); }, -0.5f},
        RestCase{"ConvexMesh",
                 [](GameObject& g) {
                   auto& m = g.AddComponent<MeshCollider>();
                   // A mesh that is not convex is refused on an object with a Rigidbody, as the
                   // ConcaveMeshOnBody case shows.
                   m.SetConvex(true);
                   std::vector<glm::vec3> v;
                   // Bits 0, 1 and 2 of i choose the sign of x, y and z, which gives the eight
                   // corners of a unit cube; i = 5 gives (0.5, -0.5, 0.5).
                   for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
                   // No triangles are needed here, because a convex hull is built from the points
                   // alone.
                   m.SetMesh(v, {});
                 },
                 0.51f}),  // hull margins sit outside the points
    [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
  const char* name;
  ForceMode mode;
  float expectedSpeed;  // after one step, 10 units along x on a 2 kg body
};
class PhysicsForceModes : public PhysicsBodies, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(PhysicsForceModes, ChangeVelocityAsTheModeSays) {
  GameObject& go = Body("puck", {0, 0, 0});
  go.AddComponent<SphereCollider>(0.5f);
  auto& rb = *go.GetComponent<Rigidbody>();
  rb.mass = 2.f;
  rb.useGravity = false;
  // A step without any force comes first, so the body is already being simulated, at rest, when
  // the force is added.
  Steps(1);
  rb.AddForce({10, 0, 0}, GetParam().mode);
  EXPECT_EQ(rb.velocity, glm::vec3(0.f)) << "forces wait for the step";
  Steps(1);
  EXPECT_NEAR(rb.velocity.x, GetParam().expectedSpeed, 1e-4f);
  // A force that was kept would act again here: the Force case would then read 0.1 instead of
  // 0.05.
  Steps(1);
  EXPECT_NEAR(rb.velocity.x, GetParam().expectedSpeed, 1e-4f) << "a force lasts one step";
}

// Force divides by the 2 kg and lasts one step, 10 / 2 * 0.02 = 0.05. Acceleration leaves out the
// mass and gives 0.2, Impulse leaves out the time and gives 5, and VelocityChange leaves out both
// and gives 10.
INSTANTIATE_TEST_SUITE_P(PhysicsModes, PhysicsForceModes,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.f / 2.f * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.f / 2.f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodies, ForceOffCentreSpinsAndTorqueTurns) {
  GameObject& go = Body("plank", {0, 0, 0});
  go.AddComponent<BoxCollider>(glm::vec3(2, 0.2f, 0.2f));
  auto& rb = *go.GetComponent<Rigidbody>();
  rb.useGravity = false;
  // Without angular drag nothing but the push decides the spin.
  rb.angularDrag = 0.f;
  Steps(1);
  // Pushing +z at the +x end turns it about -y.
  rb.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_LT(rb.angularVelocity.y, -0.1f);
  // The centre gains the full speed of the impulse although the push lands at the end of the
  // plank; the spin comes on top of it.
  EXPECT_NEAR(rb.velocity.z, 1.f, 1e-4f);
  // The spin adds angularVelocity cross (1, 0, 0), whose z part is -angularVelocity.y. As that y
  // is negative, the pushed end moves faster than the centre.
  EXPECT_NEAR(rb.GetPointVelocity({1, 0, 0}).z, 1.f - rb.angularVelocity.y, 1e-3f);
}

TEST_F(PhysicsBodies, ConstraintsFreezeAxes) {
  GameObject& go = Body("rail", {0, 5, 0});
  go.AddComponent<BoxCollider>(glm::vec3(1.f));
  auto& rb = *go.GetComponent<Rigidbody>();
  rb.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  Steps(1);
  // The push lands on an edge of the box, away from its centre, so it would turn the box if
  // rotation were free. Gravity pulls at the frozen y axis during the same 20 steps.
  rb.AddForceAtPosition({5, 0, 5}, {0.5f, 0.5f, 0}, ForceMode::Impulse);
  Steps(20);
  EXPECT_FLOAT_EQ(go.transform().position().y, 5.f);
  EXPECT_GT(go.transform().position().x, 0.5f);
  EXPECT_EQ(rb.angularVelocity, glm::vec3(0.f));
}

TEST_F(PhysicsBodies, DragSlowsAndGravityCanBeOff) {
  GameObject& go = Body("drifter", {0, 0, 0});
  go.AddComponent<SphereCollider>(0.5f);
  auto& rb = *go.GetComponent<Rigidbody>();
  rb.useGravity = false;
  rb.drag = 1.f;
  rb.velocity = {10, 0, 0};
  Steps(50);  // one second at 2 % per step
  // Each step keeps 1 - 1 * 0.02 = 0.98 of the speed, which leaves about 3.64 of the 10 m/s. A
  // smooth exponential decay would leave 3.68, outside the tolerance, so this pins down the
  // per-step formula.
  EXPECT_NEAR(rb.velocity.x, 10.f * std::pow(0.98f, 50.f), 0.01f);
  EXPECT_FLOAT_EQ(go.transform().position().y, 0.f);
  rb.useGravity = true;
  Steps(10);
  // Ten steps of gravity come to almost 2 m/s, less a little drag, so -1 leaves a margin.
  EXPECT_LT(rb.velocity.y, -1.f);
}

TEST_F(PhysicsBodies, KinematicBodyPushesDynamicOneAndFollowsItsPath) {
  Ground();
  GameObject& crate = Body("crate", {2, 0.5f, 0});
  crate.AddComponent<BoxCollider>(glm::vec3(1.f));
  GameObject& plow = Body("plow", {0, 0.6f, 0});
  // With its centre at 0.6 and a height of 1.2 the plow just reaches the ground, and its 3 m width
  // keeps the 1 m crate in front of it.
  plow.AddComponent<BoxCollider>(glm::vec3(1, 1.2f, 3));
  auto& rb = *plow.GetComponent<Rigidbody>();
  rb.isKinematic = true;
  Steps(20);  // the crate settles
  const float crateStart = crate.transform().position().x;
  for (int i = 1; i <= 100; ++i) {
    // The target is an absolute position, not an offset, and the body arrives there in the step
    // that follows. Hence one call before each step.
    rb.MovePosition({0.04f * i, 0.6f, 0});  // 2 m/s
    Steps(1);
    ASSERT_FLOAT_EQ(plow.transform().position().x, 0.04f * i);
  }
  EXPECT_NEAR(rb.velocity.x, 2.f, 1e-3f);
  // The plow stops at x 4 with its front face at 4.5, which puts the crate's centre near 5, about
  // 3 m from where it began. Asking for 2.5 leaves room for contact tolerances.
  EXPECT_GT(crate.transform().position().x, crateStart + 2.5f);
  // Two half widths of 0.5 make the centres 1 m apart when the faces touch; 0.95 allows 5 cm of
  // overlap in the contact.
  EXPECT_GE(crate.transform().position().x, plow.transform().position().x + 0.95f) << "pushed, not overlapped";
}

struct CcdCase {
  const char* name;
  CollisionDetectionMode mode;
  // False means that the pellet is expected to pass through the wall, which is the known limit of
  // discrete detection and not a failure.
  bool stopsAtWall;
};
class PhysicsContinuous : public PhysicsBodies, public ::testing::WithParamInterface<CcdCase> {};

TEST_P(PhysicsContinuous, FastBodyAndAThinWall) {
  GameObject& wall = e.CreateObject("wall");
  wall.transform().SetPosition({5, 0, 0});
  wall.AddComponent<BoxCollider>(glm::vec3(0.1f, 4, 4));
  GameObject& bullet = Body("pellet", {0, 0, 0});
  bullet.AddComponent<SphereCollider>(0.1f);
  auto& rb = *bullet.GetComponent<Rigidbody>();
  rb.useGravity = false;
  rb.collisionDetectionMode = GetParam().mode;
  // The wall fills x 4.95 to 5.05. The pellet stands at 4 after one step and at 8 after the next,
  // so it touches the wall at neither, and a check made at step ends alone misses it.
  rb.velocity = {200, 0, 0};  // 4 m per step
  Steps(5);
  EXPECT_EQ(bullet.transform().position().x < 5.f, GetParam().stopsAtWall) << bullet.transform().position().x;
}

INSTANTIATE_TEST_SUITE_P(PhysicsModes, PhysicsContinuous,
                         ::testing::Values(CcdCase{"DiscreteTunnels", CollisionDetectionMode::Discrete, false},
                                           CcdCase{"ContinuousStops", CollisionDetectionMode::Continuous, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodies, SettingTheTransformOfADynamicBodyTeleportsIt) {
  GameObject& go = Body("ball", {0, 10, 0});
  go.AddComponent<SphereCollider>(0.5f);
  auto& rb = *go.GetComponent<Rigidbody>();
  Steps(10);
  const glm::vec3 v = rb.velocity;
  ASSERT_LT(v.y, -1.f);
  go.transform().SetPosition({50, 20, 0});
  // After ten steps v.y is about -1.96. This step makes it -2.16 and moves the ball 0.043 m down,
  // to about 19.957.
  Steps(1);
  const glm::vec3 p = go.transform().position();
  EXPECT_FLOAT_EQ(p.x, 50.f);
  // One step of the kept velocity (plus a step of gravity) from the new place.
  EXPECT_NEAR(p.y, 20.f + (v.y - 9.81f * 0.02f) * 0.02f, 1e-3f);
  // The speed carries on from before the teleport. The jump of 50 m must neither reset it nor be
  // taken for motion.
  EXPECT_NEAR(rb.velocity.y, v.y - 9.81f * 0.02f, 1e-3f);
  // Writing velocity replaces it.
  rb.velocity = {3, 0, 0};
  Steps(1);
  EXPECT_NEAR(rb.velocity.x, 3.f, 1e-4f);
}

TEST_F(PhysicsBodies, SleepingBodyWakesWhenPushedOrWhenItsFloorMovesAway) {
  GameObject& floor = Ground();
  GameObject& go = Body("crate", {0, 0.5f, 0});
  go.AddComponent<BoxCollider>(glm::vec3(1.f));
  auto& rb = *go.GetComponent<Rigidbody>();
  // Long enough for the crate to fall asleep, which both halves of the test start from.
  Steps(200);
  ASSERT_TRUE(rb.IsSleeping());
  rb.AddForce({0, 0, 3}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_FALSE(rb.IsSleeping());
  // The crate slides along z until friction stops it, and must be asleep again before its floor is
  // taken away. Its resting z is read only after that.
  Steps(300);
  ASSERT_TRUE(rb.IsSleeping());
  const float z = go.transform().position().z;
  floor.transform().SetPosition({0, -10, 0});  // a road chunk recycled from under it
  // 30 steps last 0.6 s, a fall of about 1.8 m. The floor's top is now at -9.5, so the crate is
  // still in the air when it is checked.
  Steps(30);
  EXPECT_FALSE(rb.IsSleeping());
  EXPECT_LT(go.transform().position().y, 0.f);
  // An unchanged z shows that the crate dropped straight down and was not dragged along by the
  // moving floor.
  EXPECT_NEAR(go.transform().position().z, z, 1e-3f);
}

TEST_F(PhysicsBodies, ChildCollidersFormOneBodyWithAVolumeWeightedCentre) {
  Ground();
  GameObject& cart = Body("cart", {0, 3, 0});
  GameObject& left = e.CreateObject("left", &cart);
  left.transform().SetLocalPosition({-1, 0, 0});
  left.AddComponent<BoxCollider>(glm::vec3(1.f));
  GameObject& right = e.CreateObject("right", &cart);
  right.transform().SetLocalPosition({1, 0.5f, 0});
  right.AddComponent<BoxCollider>(glm::vec3(2.f));
  GameObject& sensor = e.CreateObject("sensor", &cart);
  sensor.transform().SetLocalPosition({0, 5, 0});  // far off: must not shift the centre of mass
  sensor.AddComponent<SphereCollider>(1.f).SetIsTrigger(true);
  auto& rb = *cart.GetComponent<Rigidbody>();
  // The link to the body above is in place as soon as the collider is added, before any step has
  // run.
  EXPECT_EQ(left.GetComponent<BoxCollider>()->attachedRigidbody(), &rb);
  EXPECT_EQ(sensor.GetComponent<SphereCollider>()->attachedRigidbody(), &rb);
  Steps(1);
  // The boxes have volumes of 1 and 8, so x is (-1 + 8) / 9, about 0.78, and y is 4 / 9, about
  // 0.44. The trigger adds no weight; counted, it would have pulled y far upwards.
  EXPECT_NEAR(rb.centerOfMass().x, (-1.f * 1.f + 1.f * 8.f) / 9.f, 1e-4f);
  EXPECT_NEAR(rb.centerOfMass().y, 0.5f * 8.f / 9.f, 1e-4f);
  // Three colliders on three children still make a single body, the one on the cart.
  EXPECT_EQ(world.bodyCount(), 1u);
  Steps(200);
  // Resting on both boxes: the big one's bottom (local y -0.5) on the ground, level.
  EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.03f);
  // A dot product of 1 between the cart's up axis and the world's means that it stands level in
  // spite of its uneven load.
  EXPECT_NEAR(glm::dot(cart.transform().up(), glm::vec3(0, 1, 0)), 1.f, 1e-3f);
  // Moving a child moves the shape, not the body.
  left.transform().SetLocalPosition({-1, 2, 0});
  Steps(1);
  // The box keeps its local offset of 2 above the cart, so its bounds are compared with the cart's
  // own height, which the step may have changed.
  EXPECT_NEAR(left.GetComponent<BoxCollider>()->bounds().center().y, cart.transform().position().y + 2.f, 0.01f);
}

// A body of many child colliders (a car with its panels) keeps one pointer per child for every pair
// it makes; those blocks are over 512 bytes. Meeting the same kind of objects again must reuse the
// blocks the last meetings gave back instead of asking the system for new ones.
TEST_F(PhysicsBodies, ManyChildBodyMeetingStaticsAgainTakesNoNewMemory) {
  constexpr int kChildren = 64;
  constexpr int kBlocks = 4;
  for (int i = 0; i < kBlocks; ++i) {
    GameObject& block = e.CreateObject("block" + std::to_string(i));
    block.transform().SetPosition({10.f * static_cast<float>(i), 0.f, 0.f});
    block.AddComponent<BoxCollider>(glm::vec3(2.f));
  }
  GameObject& car = Body("car", {-20, 0, 0});
  car.GetComponent<Rigidbody>()->useGravity = false;
  auto& touches = car.AddComponent<CollisionCounter>();
  for (int i = 0; i < kChildren; ++i) {
    GameObject& panel = e.CreateObject("panel" + std::to_string(i), &car);
    // Lays the panels out 8 by 8 at 5 cm spacing; i = 10 goes to (0.1, 0.05). At 0.3 m each they
    // overlap closely, so the whole group meets a block together.
    panel.transform().SetLocalPosition({0.05f * static_cast<float>(i % 8), 0.05f * static_cast<float>(i / 8), 0.f});
    panel.AddComponent<BoxCollider>(glm::vec3(0.3f));
  }
  auto visitAll = [&] {
    for (int i = 0; i < kBlocks; ++i) {
      car.transform().SetPosition({10.f * static_cast<float>(i), 0.5f, 0.f});
      Steps(2);
      // The blocks reach 1 m to either side and stand 10 m apart, so a stop halfway is well clear
      // of both. The contacts end there, and the next visit has to make its pairs anew.
      car.transform().SetPosition({10.f * static_cast<float>(i) + 5.f, 0.5f, 0.f});  // between blocks
      Steps(2);
    }
  };
  // The first tour may allocate, since nothing has been given back for reuse yet. The count is
  // therefore read only after it.
  visitAll();
  // Without this check the test would also pass if the car touched nothing and so never needed any
  // memory.
  ASSERT_GE(touches.enters, kBlocks) << "the car must really meet every block";
  const std::uint64_t before = PhysicsWorld::BulletAllocationCount();
  // Five more tours, so that even a small growth per meeting would show in the count.
  for (int round = 0; round < 5; ++round) visitAll();
  EXPECT_EQ(PhysicsWorld::BulletAllocationCount(), before);
}

TEST_F(PhysicsBodies, ColliderOnAChildReportsToTheBodyObjectToo) {
  GameObject& zone = e.CreateObject("zone");
  zone.AddComponent<BoxCollider>(glm::vec3(4.f)).SetIsTrigger(true);
  auto& zoneLog = zone.AddComponent<TriggerCounter>();
  GameObject& car = Body("car", {0, 0, 0});
  // Kinematic, so the car stays inside the zone and gravity has no part in the result.
  car.GetComponent<Rigidbody>()->isKinematic = true;
  auto& carLog = car.AddComponent<TriggerCounter>();
  for (const char* part : {"hood", "trunk"}) {
    GameObject& p = e.CreateObject(part, &car);
    p.AddComponent<BoxCollider>(glm::vec3(1.f));
  }
  Steps(1);
  // One pair per collider: the zone hears each part once, the car hears the zone twice.
  std::sort(zoneLog.entered.begin(), zoneLog.entered.end());
  // The order in which the two parts report is not part of the rule, hence the sorting before the
  // comparison.
  EXPECT_EQ(zoneLog.entered, (std::vector<std::string>{"hood", "trunk"}));
  EXPECT_EQ(carLog.entered, (std::vector<std::string>{"zone", "zone"}));
}

TEST_F(PhysicsBodies, RemovingTheBodyLeavesItsCollidersStatic) {
  GameObject& go = Body("crate", {0, 5, 0});
  auto& box = go.AddComponent<BoxCollider>(glm::vec3(1.f));
  Steps(5);
  // Destroys the Rigidbody component alone; the object and its collider live on.
  e.Destroy(*go.GetComponent<Rigidbody>());
  const float y = go.transform().position().y;
  Steps(20);
  // The crate was falling when its body was removed. An exactly equal height after 20 steps shows
  // that no leftover speed moves it.
  EXPECT_FLOAT_EQ(go.transform().position().y, y);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  EXPECT_TRUE(box.isInWorld());
  // The box is still in the world, as checked just above, so this counts bodies and leaves static
  // colliders out.
  EXPECT_EQ(world.bodyCount(), 0u);
  // And a body added later takes the collider back.
  auto& rb = go.AddComponent<Rigidbody>();
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  Steps(10);
  // Ten steps of free fall cover about 0.2 m, twice what is asked for.
  EXPECT_LT(go.transform().position().y, y - 0.1f);
}

TEST_F(PhysicsBodies, ReparentingMovesAColliderBetweenStaticAndABody) {
  GameObject& cart = Body("cart", {0, 0, 0});
  cart.GetComponent<Rigidbody>()->isKinematic = true;
  GameObject& crate = e.CreateObject("crate");  // an item lying about, static
  crate.transform().SetPosition({0, 0, 5});
  auto& box = crate.AddComponent<BoxCollider>(glm::vec3(1.f));
  Steps(1);
  ASSERT_EQ(box.attachedRigidbody(), nullptr);
  // The cart stands at the origin without rotation here, so the crate's local and world positions
  // are the same.
  crate.SetParent(&cart);  // loaded onto the cart
  Steps(1);
  EXPECT_EQ(box.attachedRigidbody(), cart.GetComponent<Rigidbody>());
  // The child must follow its cart to (10, 0, 5). The ray then meets its near face at 5 - 0.5 =
  // 4.5.
  cart.transform().SetPosition({10, 0, 0});
  Steps(1);
  RaycastHit hit;
  // The cart has no collider of its own, so a ray that starts at its centre can meet nothing but
  // the crate.
  ASSERT_TRUE(world.Raycast({10, 0, 0}, {0, 0, 1}, 100.f, hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  crate.SetParent(nullptr);  // unloaded
  Steps(1);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  // The cart leaves without the crate. Repeating the same ray finds the crate where it was
  // unloaded, which it could not if it were still tied to the body.
  cart.transform().SetPosition({20, 0, 0});
  Steps(1);
  ASSERT_TRUE(world.Raycast({10, 0, 0}, {0, 0, 1}, 100.f, hit));
  EXPECT_EQ(hit.collider, &box);
}

TEST_F(PhysicsBodies, CopiesOfATemplateAreSeparateBodies) {
  // The template is built outside the engine and must not be simulated itself, so the counts below
  // are 2 and not 3.
  GameObject prefab("barrel");
  prefab.AddComponent<Rigidbody>().mass = 3.f;
  prefab.AddComponent<SphereCollider>(0.4f);
  // glm::quat takes w first, so (1, 0, 0, 0) is no rotation.
  GameObject& a = e.Instantiate(prefab, {0, 5, 0}, glm::quat(1, 0, 0, 0));
  GameObject& b = e.Instantiate(prefab, {10, 8, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(world.bodyCount(), 2u);
  EXPECT_EQ(world.colliderCount(), 2u);
  Steps(10);
  EXPECT_LT(a.transform().position().y, 5.f);
  EXPECT_LT(b.transform().position().y, 8.f);
  // Each copy keeps its own x while both fall, which shows that they do not share one body.
  EXPECT_FLOAT_EQ(a.transform().position().x, 0.f);
  EXPECT_FLOAT_EQ(b.transform().position().x, 10.f);
  EXPECT_FLOAT_EQ(b.GetComponent<Rigidbody>()->mass, 3.f);
}

TEST_F(PhysicsBodies, DefinitionsBuildWorkingComponentsInOneCall) {
  LogCapture log;
  GameObject& road = e.CreateObject("road");
  // Two triangles that share the diagonal from corner 0 to corner 2 form a flat road 20 m square
  // at y 0.
  AddCollider(road, {.shape = ColliderShape::Mesh,
                     .vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                     .indices = {0, 1, 2, 0, 2, 3}});
  GameObject& car = e.CreateObject("car");
  car.transform().SetPosition({0, 2, 0});
  Rigidbody& rb = AddRigidbody(car, {.mass = 1200.f, .customCenterOfMass = true, .centerOfMass = {0, -0.3f, 0}});
  Collider& body = AddCollider(car, {.size = {2, 1, 4}, .friction = 0.9f});
  // The sphere reaches 3 m, far below the road surface. As a trigger it must not hold the car up,
  // and the final height depends on that.
  Collider& reach = AddCollider(car, {.shape = ColliderShape::Sphere, .radius = 3.f, .isTrigger = true});
  Steps(100);
  EXPECT_TRUE(log.errorLines().empty()) << log.joined(LogLevel::Error);  // no complaint about defaults
  EXPECT_FLOAT_EQ(rb.mass, 1200.f);
  // The given centre is used exactly as it is, in place of one worked out from the shapes.
  EXPECT_EQ(rb.centerOfMass(), glm::vec3(0, -0.3f, 0));
  EXPECT_FLOAT_EQ(body.friction(), 0.9f);
  EXPECT_TRUE(reach.isTrigger() && reach.isInWorld() && body.isInWorld());
  // Half the box's height of 1. A solid reach sphere would have kept the car near 3 instead.
  EXPECT_NEAR(car.transform().position().y, 0.5f, 0.02f);  // resting on the mesh road
}

// Values that cannot make a shape: logged once, left out of the world, no crash; fixing them
// brings the collider in.
struct BadShapeCase {
  const char* name;
  // The lambdas spell out Collider& as their return type; without it the type would be deduced as
  // a value and not as a reference to the component in the scene.
  std::function<Collider&(GameObject&)> make;
  // A fragment of the expected error text, so a change to that message has to be made here too.
  const char* logged;
  // Receives the collider that make returned. That is why the lambdas may cast it down to the
  // concrete type without a check.
  std::function<void(Collider&)> fix;
};
class PhysicsBadShapes : public PhysicsBodies, public ::testing::WithParamInterface<BadShapeCase> {};

TEST_P(PhysicsBadShapes, AreLoggedAndLeftOut) {
  LogCapture log;
  GameObject& go = e.CreateObject("bad");
  Collider& c = GetParam().make(go);
  // Several steps, so that an error repeated at each step would show up in the count of lines.
  Steps(3);
  EXPECT_FALSE(c.isInWorld());
  EXPECT_TRUE(log.contains(LogLevel::Error, GetParam().logged)) << log.joined(LogLevel::Error);
  EXPECT_EQ(log.errorLines().size(), 1u) << "once, not every step: " << log.joined(LogLevel::Error);
  RaycastHit hit;
  // Triggers are included in the query; otherwise the case with a trigger would go unseen by the
  // ray whether or not it had been left out.
  EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 100.f, hit, kAllLayers, QueryTriggers::Collide));
  GetParam().fix(c);
  // The repaired collider is given a step before it is expected in the world.
  Steps(1);
  EXPECT_TRUE(c.isInWorld());
}

// A 2 m square in the plane y 0. With four corners the valid indices are 0 to 3, which is why
// MeshIndexPastEnd uses 7.
const std::vector<glm::vec3> kQuad = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};

INSTANTIATE_TEST_SUITE_P(
    PhysicsValues, PhysicsBadShapes,
    ::testing::Values(
        BadShapeCase{"ZeroBox", [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(glm::vec3(1, 0, 1)); },
                     "zero side", [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(glm::vec3(1.f)); }},
        BadShapeCase{"NegativeBox",
                     [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(glm::vec3(1, -2, 1)); },
                     "not a valid box", [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(glm::vec3(1.f)); }},
        BadShapeCase{"NaNBox",
                     [](GameObject& g) -> Collider& { return g.AddComponent<BoxCollider>(glm::vec3(kNaN, 1, 1)); },
                     "not a valid box", [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(glm::vec3(1.f)); }},
        BadShapeCase{"ZeroSphere", [](GameObject& g) -> Collider& { return g.AddComponent<SphereCollider>(0.f); },
                     "radius", [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(1.f); }},
        BadShapeCase{"ZeroScale",
                     [](GameObject& g) -> Collider& {
                       // The radius of 1 is valid by itself, so this case shows that the size is
                       // judged after scaling. Restoring the scale is all the fix does.
                       g.transform().SetLocalScale(glm::vec3(0.f));
                       return g.AddComponent<SphereCollider>(1.f);
                     },
                     "radius", [](Collider& c) { c.transform().SetLocalScale(glm::vec3(1.f)); }},
        BadShapeCase{"CapsuleAxis",
                     [](GameObject& g) -> Collider& { return g.AddComponent<CapsuleCollider>(0.5f, 2.f, 5); },
                     "direction 5", [](Collider& c) { static_cast<CapsuleCollider&>(c).SetDirection(2); }},
        BadShapeCase{"NaNCenter",
                     [](GameObject& g) -> Collider& {
                       auto& b = g.AddComponent<BoxCollider>();
                       b.SetCenter({0, kNaN, 0});
                       return b;
                     },
                     "center", [](Collider& c) { c.SetCenter(glm::vec3(0.f)); }},
        BadShapeCase{"EmptyMesh", [](GameObject& g) -> Collider& { return g.AddComponent<MeshCollider>(); },
                     "no vertices", [](Collider& c) { static_cast<MeshCollider&>(c).SetMesh(kQuad, {0, 1, 2, 0, 2, 3}); }},
        BadShapeCase{"MeshIndexPastEnd",
                     [](GameObject& g) -> Collider& {
                       auto& m = g.AddComponent<MeshCollider>();
                       m.SetMesh(kQuad, {0, 1, 7});
                       return m;
                     },
                     "index 7", [](Collider& c) { static_cast<MeshCollider&>(c).SetMesh(kQuad, {0, 1, 2}); }},
        BadShapeCase{"ConcaveMeshOnBody",
                     [](GameObject& g) -> Collider& {
                       // The same quad is accepted as a static collider in the EmptyMesh fix; it
                       // is the Rigidbody that makes a concave mesh unusable.
                       g.AddComponent<Rigidbody>();
                       auto& m = g.AddComponent<MeshCollider>();
                       m.SetMesh(kQuad, {0, 1, 2, 0, 2, 3});
                       return m;
                     },
                     "cannot move with a Rigidbody", [](Collider& c) { static_cast<MeshCollider&>(c).SetConvex(true); }},
        BadShapeCase{"ConcaveMeshTrigger",
                     [](GameObject& g) -> Collider& {
                       auto& m = g.AddComponent<MeshCollider>();
                       // Here the trigger flag is the obstacle, so the fix clears it and leaves
                       // the mesh concave.
                       m.SetIsTrigger(true);
                       m.SetMesh(kQuad, {0, 1, 2, 0, 2, 3});
                       return m;
                     },
                     "cannot be a trigger", [](Collider& c) { c.SetIsTrigger(false); }},
        BadShapeCase{"NaNPosition",
                     [](GameObject& g) -> Collider& {
                       g.transform().SetPosition({kNaN, 0, 0});
                       return g.AddComponent<BoxCollider>();
                     },
                     "non-finite position", [](Collider& c) { c.transform().SetPosition({0, 0, 0}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodies, BadBodyValuesAreLoggedAndMadeSafe) {
  LogCapture log;
  Ground();
  GameObject& go = Body("crate", {0, 3, 0});
  go.AddComponent<BoxCollider>(glm::vec3(1.f));
  auto& rb = *go.GetComponent<Rigidbody>();
  rb.mass = -5.f;
  // The bad mass is given steps of its own, so its error is logged before the next assignment
  // replaces the value.
  Steps(2);
  EXPECT_TRUE(log.contains(LogLevel::Error, "mass -5")) << log.joined(LogLevel::Error);
  rb.mass = kNaN;
  rb.AddForce({kNaN, 0, 0});
  rb.AddTorque({0, std::numeric_limits<float>::infinity(), 0});
  // Mass, force, torque and velocity are all bad within the same steps, so one bad value must not
  // hide the report of another.
  rb.velocity = {kNaN, 0, 0};
  Steps(2);
  // The position is broken separately, after the other values have been dealt with, and its error
  // counts towards the total below.
  go.transform().SetPosition({kNaN, 0, 0});
  Steps(1);
  const std::size_t errors = log.errorLines().size();
  EXPECT_GE(errors, 5u) << log.joined(LogLevel::Error);
  // 200 more steps give the crate time to land and would expose any error that is logged again and
  // again.
  Steps(200);
  EXPECT_EQ(log.errorLines().size(), errors) << "a bad value is reported once: " << log.joined(LogLevel::Error);
  // Still a working body with mass 1, at rest on the ground.
  const glm::vec3 p = go.transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  // Half the side of the crate, so it still collides with the ground and fell to it from a finite
  // place.
  EXPECT_NEAR(p.y, 0.5f, 0.02f);
  EXPECT_TRUE(std::isfinite(rb.velocity.x));
}

}  // namespace
