// Trigger and collision reports: once per pair and step, to both objects, safe against callbacks
// that destroy or create objects, and ended by colliders leaving the world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"

namespace {
using namespace eng;

// Records every contact hook as "kind:other" with the fixed step it arrived in.
class ContactLog : public Component {
 public:
  struct Entry {
    std::string kind;
    std::string other;
    std::uint64_t step;
  };
  std::vector<Entry> entries;
  Collision lastHit;
  Collision lastUnhit;

  void OnTriggerEnter(Collider& o) override { Add("enter", o); }
  void OnTriggerStay(Collider& o) override { Add("stay", o); }
  void OnTriggerExit(Collider& o) override { Add("exit", o); }
  void OnCollisionEnter(const Collision& c) override {
    Add("hit", *c.collider);
    lastHit = c;
  }
  void OnCollisionExit(const Collision& c) override {
    Add("unhit", *c.collider);
    lastUnhit = c;
  }

  // Kinds logged at one step, space separated.
  std::string At(std::uint64_t step) const {
    std::string s;
    for (const Entry& e : entries) {
      if (e.step != step) continue;
      if (!s.empty()) s += ' ';
      s += e.kind;
    }
    return s;
  }
  int Count(const std::string& kind) const {
    int n = 0;
    for (const Entry& e : entries) n += e.kind == kind ? 1 : 0;
    return n;
  }

 private:
  void Add(const char* kind, Collider& other) {
    entries.push_back({kind, other.gameObject().name, Engine::Current()->clock().fixedTicks});
  }
};

// Runs a function in Update, inside a frame, once.
class Script : public Component {
 public:
  std::function<void()> once;
  void Update() override {
    if (once) {
      auto f = std::move(once);
      once = nullptr;
      f();
    }
  }
};

class PhysicsContacts : public ::testing::Test {
 protected:
  Engine e;
  PhysicsWorld& world = PhysicsWorld::Of(e);

  GameObject& StaticBox(const std::string& name, glm::vec3 pos, glm::vec3 size, bool trigger) {
    GameObject& go = e.CreateObject(name);
    go.transform().SetPosition(pos);
    auto& box = go.AddComponent<BoxCollider>(size);
    box.SetIsTrigger(trigger);
    return go;
  }
  // A kinematic sphere body: moved by code, reports against static triggers.
  GameObject& Mover(const std::string& name, glm::vec3 pos, bool kinematic = true) {
    GameObject& go = e.CreateObject(name);
    go.transform().SetPosition(pos);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.isKinematic = kinematic;
    rb.useGravity = false;
    go.AddComponent<SphereCollider>(0.5f);
    return go;
  }
  std::uint64_t step() const { return e.clock().fixedTicks; }
  void Tick() { e.Tick(0.02); }
};

enum class MoverKind {
  KinematicByTransform,
  KinematicByMovePosition,
  DynamicTeleported,
  TriggerOnChildOfBody,
  TriggerMovedOnItsBody,  // the body (awake, floating) stays; code slides the trigger child along it
};

struct MoverCase {
  const char* name;
  MoverKind kind;
};

class PhysicsTriggerScript : public PhysicsContacts, public ::testing::WithParamInterface<MoverCase> {};

// A mover follows a scripted path through a 2 m box; each row moves it a different way. Every
// party hears exactly the expected event at each step.
TEST_P(PhysicsTriggerScript, ReportsEnterStayExitOncePerStep) {
  const MoverKind kind = GetParam().kind;
  const bool slide = kind == MoverKind::TriggerMovedOnItsBody;
  const bool triggerOnMover = kind == MoverKind::TriggerOnChildOfBody || slide;
  GameObject& target = StaticBox("target", {0, 0, 0}, glm::vec3(2.f), !triggerOnMover);
  auto& targetLog = target.AddComponent<ContactLog>();

  GameObject& mover = e.CreateObject("mover");
  mover.transform().SetPosition({-5, slide ? 3.f : 0.f, 0});
  auto& rb = mover.AddComponent<Rigidbody>();
  rb.useGravity = false;
  rb.isKinematic = kind != MoverKind::DynamicTeleported && !slide;
  GameObject* sensor = &mover;
  if (triggerOnMover) {
    sensor = &e.CreateObject("sensor", &mover);
    sensor->AddComponent<SphereCollider>(0.5f).SetIsTrigger(true);
  } else {
    mover.AddComponent<SphereCollider>(0.5f);
  }
  auto& moverLog = mover.AddComponent<ContactLog>();
  ContactLog* sensorLog = triggerOnMover ? &sensor->AddComponent<ContactLog>() : nullptr;

  struct Row {
    float x;
    const char* expect;
  };
  const Row script[] = {{-5.f, ""},       {-5.f, ""},    {-1.2f, "enter"}, {0.f, "stay"}, {0.3f, "stay"},
                        {3.f, "exit"},    {3.f, ""},     {-1.2f, "enter"}, {5.f, "exit"}, {5.f, ""}};
  for (const Row& row : script) {
    if (kind == MoverKind::KinematicByMovePosition) {
      rb.MovePosition({row.x, 0, 0});
    } else if (slide) {
      sensor->transform().SetLocalPosition({row.x + 5.f, -3.f, 0});
    } else {
      mover.transform().SetPosition({row.x, 0, 0});
    }
    Tick();
    SCOPED_TRACE("x = " + std::to_string(row.x) + " at step " + std::to_string(step()));
    EXPECT_EQ(targetLog.At(step()), row.expect);
    EXPECT_EQ(moverLog.At(step()), row.expect);  // the body's object hears its child's pairs too
    if (sensorLog) EXPECT_EQ(sensorLog->At(step()), row.expect);
    EXPECT_NEAR(sensor->transform().position().x, row.x, 1e-4f);
  }
  ASSERT_FALSE(targetLog.entries.empty());
  EXPECT_EQ(targetLog.entries.front().other, sensor->name);
  EXPECT_EQ(moverLog.entries.front().other, "target");
}

INSTANTIATE_TEST_SUITE_P(PhysicsMovers, PhysicsTriggerScript,
                         ::testing::Values(MoverCase{"KinematicByTransform", MoverKind::KinematicByTransform},
                                           MoverCase{"KinematicByMovePosition", MoverKind::KinematicByMovePosition},
                                           MoverCase{"DynamicTeleported", MoverKind::DynamicTeleported},
                                           MoverCase{"TriggerOnChildOfBody", MoverKind::TriggerOnChildOfBody},
                                           MoverCase{"TriggerMovedOnItsBody", MoverKind::TriggerMovedOnItsBody}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContacts, TouchingStartsWithinMillimetresAndEndsOnlyPastTwoCentimetres) {
  // A resting contact breathes by a few millimetres; it must not turn into exit-enter flicker.
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  auto& log = zone.AddComponent<ContactLog>();
  GameObject& ball = Mover("ball", {5, 0, 0});
  struct Row {
    float gap;
    const char* expect;
  };
  for (const Row& row : {Row{0.008f, ""}, Row{0.002f, "enter"}, Row{0.008f, "stay"}, Row{0.004f, "stay"},
                         Row{0.05f, "exit"}, Row{0.008f, ""}}) {
    ball.transform().SetPosition({1.5f + row.gap, 0, 0});
    Tick();
    EXPECT_EQ(log.At(step()), row.expect) << "gap " << row.gap;
  }
}

// Where a trigger box starts touching a box or a sphere that moves into it, turned every way: the
// zone (2 m, turned 45 degrees about x in the turned rows) hears "enter" only when the shapes
// really overlap, not when their bounding boxes do.
struct OverlapCase {
  const char* name;
  bool turnedZone;     // the zone stands on an edge (45 degrees about x)
  bool sphere;         // the mover is a 1 m ball, else a 1 m box turned 45 degrees about z
  glm::vec3 position;  // of the mover
  bool touches;
};
class PhysicsTriggerOverlap : public PhysicsContacts, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(PhysicsTriggerOverlap, EntersOnlyWhereTheShapesMeet) {
  const OverlapCase& oc = GetParam();
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  if (oc.turnedZone) zone.transform().SetEulerAngles({45, 0, 0});
  auto& log = zone.AddComponent<ContactLog>();
  GameObject& mover = e.CreateObject("mover");
  mover.transform().SetPosition(oc.position + glm::vec3(0, 0, 20));  // well away first
  auto& rb = mover.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  if (oc.sphere) {
    mover.AddComponent<SphereCollider>(0.5f);
  } else {
    mover.transform().SetEulerAngles({0, 0, 45});
    mover.AddComponent<BoxCollider>(glm::vec3(1.f));
  }
  Tick();
  mover.transform().SetPosition(oc.position);
  Tick();
  EXPECT_EQ(log.At(step()), oc.touches ? "enter" : "");
  Tick();
  EXPECT_EQ(log.At(step()), oc.touches ? "stay" : "");
}

const glm::vec3 kCornerDiagonal = glm::normalize(glm::vec3(1.f));
INSTANTIATE_TEST_SUITE_P(
    PhysicsShapes, PhysicsTriggerOverlap,
    ::testing::Values(
        // The turned box's corner (0.71 m from its centre) against the zone's face at x = 1.
        OverlapCase{"CornerShortOfTheFace", false, false, {1.72f, 0, 0}, false},
        OverlapCase{"CornerInTheFace", false, false, {1.69f, 0, 0}, true},
        // Every face axis overlaps here, but the two boxes' edges pass each other 10 cm apart.
        OverlapCase{"EdgesCrossApart", true, false, {1.25f, 1.55f, 1.f}, false},
        OverlapCase{"EdgesCrossInside", true, false, {1.125f, 1.395f, 0.9f}, true},
        // The ball off the zone's corner, along the diagonal.
        OverlapCase{"BallOffTheCorner", false, true, glm::vec3(1.f) + kCornerDiagonal * 0.51f, false},
        OverlapCase{"BallInTheCorner", false, true, glm::vec3(1.f) + kCornerDiagonal * 0.45f, true},
        OverlapCase{"BallInsideTheZone", false, true, {0.2f, 0.1f, 0}, true},
        OverlapCase{"BallOffTheTurnedEdge", true, true, {0, 1.414f + 0.52f, 0}, false},
        OverlapCase{"BallOnTheTurnedEdge", true, true, {0, 1.414f + 0.48f, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A body of many parts in a trigger: the zone hears the part that reaches into it, and only it.
TEST_F(PhysicsContacts, ATriggerHearsThePartOfABodyThatReachesIntoIt) {
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  auto& log = zone.AddComponent<ContactLog>();
  GameObject& car = e.CreateObject("car");
  car.transform().SetPosition({0, 0, 20});
  car.AddComponent<Rigidbody>().isKinematic = true;
  for (int i = 0; i < 6; ++i) {
    GameObject& part = e.CreateObject("part" + std::to_string(i), &car);
    part.transform().SetLocalPosition({0, 0, 2.f * static_cast<float>(i)});
    part.AddComponent<BoxCollider>(glm::vec3(1.f));
  }
  Tick();
  car.transform().SetPosition({0, 1.45f, -2.f * 5.f});  // the last part dips 5 cm into the top
  Tick();
  ASSERT_EQ(log.At(step()), "enter");
  EXPECT_EQ(log.entries.back().other, "part5");
  car.transform().SetPosition({0, 1.53f, -2.f * 5.f});  // 3 cm above: apart
  Tick();
  EXPECT_EQ(log.At(step()), "exit");
}

TEST_F(PhysicsContacts, EveryComponentOfBothObjectsHearsTheTrigger) {
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  auto& a = zone.AddComponent<ContactLog>();
  auto& b = zone.AddComponent<ContactLog>();
  Mover("car", {0, 0, 0});
  Tick();
  EXPECT_EQ(a.At(step()), "enter");
  EXPECT_EQ(b.At(step()), "enter");
}

TEST_F(PhysicsContacts, StaticCollidersNeverTriggerEachOther) {
  // Two static shapes overlapping (a road chunk inside a station's zone) are not a pair.
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(4.f), true);
  auto& log = zone.AddComponent<ContactLog>();
  StaticBox("road", {0, 0, 0}, glm::vec3(1.f), false);
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(world.touchingPairCount(), 0u);
}

TEST_F(PhysicsContacts, InactiveObjectsGetNoContactsUntilActivatedAgain) {
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  auto& log = zone.AddComponent<ContactLog>();
  zone.SetActive(false);
  Mover("car", {0, 0, 0});
  Tick();
  Tick();
  EXPECT_TRUE(log.entries.empty());
  zone.SetActive(true);
  Tick();
  EXPECT_EQ(log.At(step()), "enter");
}

// How a collider can leave the world while it overlaps a trigger, and who is left to hear it.
struct RemovalCase {
  const char* name;
  std::function<void(Engine&, GameObject& car, GameObject& zone)> act;
  bool carSideHears;       // the car's own object still takes part (only its collider went)
  bool zoneSurvives;       // otherwise the car is the survivor and hears the exit
  bool atNextStep;         // the pair ends in the step after the action, not at once
};

class PhysicsRemoval : public PhysicsContacts, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(PhysicsRemoval, EndsThePairWithOneExit) {
  const RemovalCase& rc = GetParam();
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  GameObject& holder = e.CreateObject("holder");
  GameObject& car = e.CreateObject("car", &holder);
  auto& rb = car.AddComponent<Rigidbody>();
  rb.isKinematic = true;
  car.AddComponent<SphereCollider>(0.5f);
  auto& carLog = car.AddComponent<ContactLog>();
  // Taken now: the action may destroy either log.
  const Ref<ContactLog> survivorRef = rc.zoneSurvives ? &zoneLog : &carLog;
  const Ref<ContactLog> leaverRef = rc.zoneSurvives ? &carLog : &zoneLog;
  auto& script = e.CreateObject("director").AddComponent<Script>();
  Tick();
  ASSERT_EQ(zoneLog.At(step()), "enter");

  script.once = [&] { rc.act(e, car, zone); };
  Tick();  // the action runs in Update, after this frame's step
  const std::uint64_t actionStep = step();
  if (rc.atNextStep) Tick();
  ASSERT_TRUE(survivorRef);
  ContactLog& survivor = *survivorRef;
  EXPECT_EQ(survivor.At(step()), rc.atNextStep ? "exit" : "stay exit");
  EXPECT_EQ(survivor.Count("exit"), 1);
  if (rc.carSideHears) {
    ASSERT_TRUE(leaverRef);
    EXPECT_EQ(leaverRef->Count("exit"), 1);
  } else if (leaverRef) {
    EXPECT_EQ(leaverRef->Count("exit"), 0);  // deactivated: it hears nothing
  }
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(survivor.Count("exit"), 1);
  EXPECT_EQ(survivor.entries.back().step, rc.atNextStep ? actionStep + 1 : actionStep);
  EXPECT_EQ(world.touchingPairCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsWays, PhysicsRemoval,
    ::testing::Values(
        RemovalCase{"ColliderDisabled",
                    [](Engine&, GameObject& car, GameObject&) { car.GetComponent<SphereCollider>()->SetEnabled(false); },
                    true, true, false},
        RemovalCase{"ObjectDeactivated", [](Engine&, GameObject& car, GameObject&) { car.SetActive(false); }, false,
                    true, false},
        RemovalCase{"ParentDeactivated", [](Engine&, GameObject& car, GameObject&) { car.parent()->SetActive(false); },
                    false, true, false},
        RemovalCase{"ColliderDestroyed",
                    [](Engine& e, GameObject& car, GameObject&) { e.Destroy(*car.GetComponent<SphereCollider>()); },
                    true, true, false},
        RemovalCase{"ObjectDestroyed", [](Engine& e, GameObject& car, GameObject&) { e.Destroy(car); }, false, true,
                    false},
        RemovalCase{"TriggerDestroyed", [](Engine& e, GameObject&, GameObject& zone) { e.Destroy(zone); }, false,
                    false, false},
        // The collider stays but turns static, and static shapes do not trigger each other.
        RemovalCase{"BodyDestroyed",
                    [](Engine& e, GameObject& car, GameObject&) { e.Destroy(*car.GetComponent<Rigidbody>()); }, true,
                    true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContacts, DisablingBetweenFramesDeliversTheExitAtTheNextStep) {
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  auto& log = zone.AddComponent<ContactLog>();
  GameObject& car = Mover("car", {0, 0, 0});
  Tick();
  car.GetComponent<SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(log.Count("exit"), 0);
  Tick();
  EXPECT_EQ(log.At(step()), "exit");
  car.GetComponent<SphereCollider>()->SetEnabled(true);
  Tick();
  EXPECT_EQ(log.At(step()), "enter");
}

// Picks itself up on touch, like a can on the road.
class Pickup : public Component {
 public:
  int* taken = nullptr;
  void OnTriggerEnter(Collider&) override {
    ++*taken;
    gameObject().engine()->Destroy(gameObject());
  }
};

TEST_F(PhysicsContacts, DestroyingFromInsideOnTriggerEnterIsSafeAndFinal) {
  GameObject& player = Mover("player", {0, 0, 0});
  auto& playerLog = player.AddComponent<ContactLog>();
  int taken = 0;
  std::vector<Ref<GameObject>> cans;
  for (int i = 0; i < 3; ++i) {
    GameObject& can = StaticBox("can" + std::to_string(i), {0.2f * i, 0, 0}, glm::vec3(0.5f), true);
    // A second receiver on the same object must not pick the can up again once it is going.
    can.AddComponent<Pickup>().taken = &taken;
    can.AddComponent<Pickup>().taken = &taken;
    cans.emplace_back(&can);
  }
  Tick();
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(playerLog.Count("enter"), 3);
  EXPECT_EQ(playerLog.Count("exit"), 3);  // the cans left the world at the end of the frame
  for (const auto& can : cans) EXPECT_FALSE(can) << "destroyed at the end of the frame";
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(playerLog.entries.size(), 6u);
  EXPECT_EQ(world.colliderCount(), 1u);
}

// Spawns a trigger where the player is, from inside a contact callback.
class Spawner : public Component {
 public:
  int spawned = 0;
  void OnTriggerEnter(Collider& other) override {
    if (spawned++) return;
    GameObject& go = gameObject().engine()->CreateObject("spawned");
    go.transform().SetPosition(other.transform().position());
    go.AddComponent<BoxCollider>(glm::vec3(1.f)).SetIsTrigger(true);
    go.AddComponent<ContactLog>();
  }
};

TEST_F(PhysicsContacts, CreatingObjectsFromInsideACallbackIsSafe) {
  StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true).AddComponent<Spawner>();
  Mover("player", {0, 0, 0});
  Tick();
  GameObject* spawned = e.Find("spawned");
  ASSERT_NE(spawned, nullptr);
  Tick();
  EXPECT_EQ(spawned->GetComponent<ContactLog>()->At(step()), "enter");
}

TEST_F(PhysicsContacts, CollisionReportsContactsAndImpactVelocityToBothSides) {
  GameObject& ground = StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10}, false);
  auto& groundLog = ground.AddComponent<ContactLog>();
  GameObject& ball = e.CreateObject("ball");
  ball.transform().SetPosition({0, 5.5f, 0});
  auto& rb = ball.AddComponent<Rigidbody>();
  ball.AddComponent<SphereCollider>(0.5f);
  auto& ballLog = ball.AddComponent<ContactLog>();
  for (int i = 0; i < 80 && ballLog.Count("hit") == 0; ++i) Tick();
  ASSERT_EQ(ballLog.Count("hit"), 1);
  ASSERT_EQ(groundLog.Count("hit"), 1);
  EXPECT_EQ(ballLog.entries[0].step, groundLog.entries[0].step);

  const Collision& onBall = ballLog.lastHit;
  EXPECT_EQ(onBall.collider, ground.GetComponent<BoxCollider>());
  EXPECT_EQ(onBall.gameObject, &ground);
  EXPECT_EQ(onBall.rigidbody, nullptr);
  // About sqrt(2 g h) for a 5 m drop, pointing down for the ball and up for the ground.
  EXPECT_NEAR(onBall.relativeVelocity.y, -9.9f, 0.6f);
  EXPECT_NEAR(groundLog.lastHit.relativeVelocity.y, 9.9f, 0.6f);
  EXPECT_EQ(groundLog.lastHit.rigidbody, &rb);
  ASSERT_FALSE(onBall.contacts.empty());
  for (const ContactPoint& p : onBall.contacts) {
    EXPECT_NEAR(p.normal.y, 1.f, 1e-3f);  // from the ground towards the ball
    EXPECT_NEAR(p.point.y, 0.f, 0.15f);  // midway into a penetration of up to one step of fall
    EXPECT_NEAR(p.point.x, 0.f, 0.05f);
    EXPECT_LE(p.separation, 0.02f);
  }
  for (const ContactPoint& p : groundLog.lastHit.contacts) EXPECT_NEAR(p.normal.y, -1.f, 1e-3f);

  // Resting on the ground is one long contact, not a stream of hits.
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_EQ(ballLog.Count("hit"), 1);
  EXPECT_EQ(ballLog.Count("unhit"), 0);

  ball.transform().SetPosition({0, 3, 0});
  Tick();
  EXPECT_EQ(ballLog.At(step()), "unhit");
  EXPECT_EQ(groundLog.At(step()), "unhit");
  EXPECT_TRUE(ballLog.lastUnhit.contacts.empty());
  EXPECT_EQ(ballLog.lastUnhit.collider, ground.GetComponent<BoxCollider>());
}

struct LayerCase {
  const char* name;
  bool ignore;
};
class PhysicsLayerContacts : public PhysicsContacts, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(PhysicsLayerContacts, MatrixDecidesWhetherLayersTouch) {
  const bool ignore = GetParam().ignore;
  world.IgnoreLayerCollision(8, 9, ignore);
  EXPECT_EQ(world.GetIgnoreLayerCollision(9, 8), ignore);  // symmetric
  GameObject& ground = StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10}, false);
  ground.layer = 8;
  GameObject& zone = StaticBox("zone", {0, 2, 0}, glm::vec3(1.f), true);
  zone.layer = 8;
  auto& zoneLog = zone.AddComponent<ContactLog>();
  GameObject& crate = e.CreateObject("crate");
  crate.layer = 9;
  crate.transform().SetPosition({0, 3, 0});
  crate.AddComponent<Rigidbody>();
  crate.AddComponent<BoxCollider>(glm::vec3(1.f));
  auto& crateLog = crate.AddComponent<ContactLog>();
  for (int i = 0; i < 60; ++i) Tick();
  if (ignore) {
    EXPECT_LT(crate.transform().position().y, -1.f);
    EXPECT_TRUE(crateLog.entries.empty());
    EXPECT_TRUE(zoneLog.entries.empty());
  } else {
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(crateLog.Count("hit"), 1);
    EXPECT_EQ(zoneLog.Count("enter"), 1);
    EXPECT_EQ(zoneLog.Count("exit"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(PhysicsMatrix, PhysicsLayerContacts,
                         ::testing::Values(LayerCase{"Collide", false}, LayerCase{"Ignore", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContacts, ChangingAnObjectsLayerAtRunTimeRefilters) {
  world.IgnoreLayerCollision(3, 4);
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  zone.layer = 3;
  auto& log = zone.AddComponent<ContactLog>();
  GameObject& car = Mover("car", {0, 0, 0});
  Tick();
  EXPECT_EQ(log.At(step()), "enter");
  car.layer = 4;
  Tick();
  EXPECT_EQ(log.At(step()), "exit");
  car.layer = 5;
  Tick();
  EXPECT_EQ(log.At(step()), "enter");
}

TEST_F(PhysicsContacts, TurningATriggerSolidSwitchesTheKindOfReport) {
  GameObject& zone = StaticBox("zone", {0, 0, 0}, glm::vec3(2.f), true);
  auto& log = zone.AddComponent<ContactLog>();
  GameObject& crate = e.CreateObject("crate");
  auto& rb = crate.AddComponent<Rigidbody>();
  rb.useGravity = false;
  crate.AddComponent<SphereCollider>(0.5f);
  Tick();
  EXPECT_EQ(log.At(step()), "enter");
  zone.GetComponent<BoxCollider>()->SetIsTrigger(false);
  Tick();
  EXPECT_EQ(log.At(step()), "exit hit");
}

TEST_F(PhysicsContacts, SceneUnloadEndsPairsSilently) {
  e.RegisterScene(0, "a", [](Engine& en) {
    GameObject& zone = en.CreateObject("zone");
    zone.AddComponent<BoxCollider>(glm::vec3(2.f)).SetIsTrigger(true);
    GameObject& car = en.CreateObject("car");
    car.AddComponent<Rigidbody>().isKinematic = true;
    car.AddComponent<SphereCollider>(0.5f);
  });
  e.RegisterScene(1, "b", [](Engine&) {});
  e.LoadScene(0);
  GameObject& keeper = e.CreateObject("keeper");
  keeper.AddComponent<BoxCollider>(glm::vec3(2.f)).SetIsTrigger(true);
  auto& log = keeper.AddComponent<ContactLog>();
  e.DontDestroyOnLoad(keeper);
  Tick();
  ASSERT_EQ(log.At(step()), "enter");
  e.LoadScene(1);
  Tick();
  Tick();
  EXPECT_EQ(log.Count("exit"), 0);
  EXPECT_EQ(world.touchingPairCount(), 0u);
  EXPECT_EQ(world.colliderCount(), 1u);
}

}  // namespace
