// Swinging barriers and destroyable objects, each on its own in a bare scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/glm.hpp>

#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "world/BarrierHandler.h"
#include "world/Destroyable.h"

namespace {

using eng::GameObject;

// Each test gets a fresh engine and an in-memory store. Tests advance the engine's clock by hand,
// through Frame and Wait, so the timings below are counted in simulated seconds and not in real
// ones.
class WorldObstacleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = eng::SettingsStore::InMemory();
    engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
  }
  void Frame(double seconds = 1.0 / 60.0) { engine->Tick(seconds); }
  void Wait(double seconds) {
    // Runs whole frames until the engine's clock reaches the end, so a span that is no multiple of
    // 1/60 s is rounded up. The 1e-9 absorbs rounding in the summed steps: without it, Wait(1.0)
    // could stand a hair short of its end after 60 frames and run a 61st.
    const double end = engine->clock().time + seconds;
    while (engine->clock().time < end - 1e-9) Frame();
  }
  // Declared before the engine because members are destroyed in reverse order: the engine is given
  // a raw pointer to the store, so the store has to outlive it.
  std::unique_ptr<eng::SettingsStore> store;
  std::unique_ptr<eng::Engine> engine;
};

// ---------------------------------------------------------------- barriers

class WorldBarrierTest : public WorldObstacleTest {
 protected:
  void SetUp() override {
    // Must come first, as engine is null until the base has built it.
    WorldObstacleTest::SetUp();
    GameObject& go = engine->CreateObject("Barrier");
    barrier = &go.AddComponent<BarrierHandler>();
    barrier->speed = 3.f;
    Frame();  // Start: the rest pose is taken
  }
  // The boom's swing about its local X axis, in degrees: positive towards OpenPos.
  float Angle() const {
    // A turn by angle a about X takes (0, 0, 1) to (0, -sin a, cos a), so atan2(-y, z) gives a
    // back with its sign. At 30 degrees the tip is about (0, -0.5, 0.87), and the result is 30.
    const glm::vec3 tip = barrier->transform().localRotation() * glm::vec3(0.f, 0.f, 1.f);
    return glm::degrees(std::atan2(-tip.y, tip.z));
  }
  BarrierHandler* barrier = nullptr;
};

TEST_F(WorldBarrierTest, OpenSwingsTowardsTheOpenAngleForTwoSecondsThenStops) {
  barrier->Open();
  Wait(1.0);
  const float halfway = Angle();
  EXPECT_GT(halfway, 10.f);
  EXPECT_LT(halfway, barrier->OpenPos);
  // Now 2.05 s after Open: three frames past the two-second swing, so the check doesn't hang on
  // the exact frame where it ends.
  Wait(1.05);
  EXPECT_FALSE(barrier->isOpen);
  const float stopped = Angle();
  EXPECT_GT(stopped, halfway);
  Wait(1.0);
  EXPECT_FLOAT_EQ(Angle(), stopped) << "the swing stops wherever it got to";
}

TEST_F(WorldBarrierTest, CloseSwingsTheOtherWay) {
  barrier->Close();
  Wait(2.1);
  EXPECT_LT(Angle(), -1.f);
  // The swing may reach ClosePos itself; the 0.01 degree margin allows for rounding in the angle.
  EXPECT_GE(Angle(), barrier->ClosePos - 0.01f);
  EXPECT_FALSE(barrier->isClose);
}

TEST_F(WorldBarrierTest, OverlappingCallsMakeOneSwingAndTheOpeningWins) {
  barrier->Open();
  Wait(1.0);
  barrier->Open();   // ignored: a swing is on
  barrier->Close();  // joins, but the opening target wins while both are set
  const float before = Angle();
  Wait(0.5);
  EXPECT_GT(Angle(), before) << "still opening";
  // That is 2.05 s after the first Open but only 1.05 s after the later two calls, so cleared
  // flags also show that those calls didn't restart the timing.
  Wait(0.55);  // two seconds after the first Open both flags clear
  EXPECT_FALSE(barrier->isOpen);
  EXPECT_FALSE(barrier->isClose);
  const float stopped = Angle();
  Wait(1.5);
  EXPECT_FLOAT_EQ(Angle(), stopped);
}

TEST_F(WorldBarrierTest, ResetSwingPutsTheBarrierBackAtRest) {
  barrier->Open();
  Wait(1.0);
  barrier->ResetSwing();
  EXPECT_NEAR(Angle(), 0.f, 1e-3f);
  EXPECT_FALSE(barrier->isOpen);
  // Ends 1.5 s after Open, still inside the two seconds, so a swing that survived the reset would
  // show here.
  Wait(0.5);
  EXPECT_NEAR(Angle(), 0.f, 1e-3f);
}

// ---------------------------------------------------------------- destroyables

class WorldDestroyableTest : public WorldObstacleTest {
 protected:
  void SetUp() override {
    WorldObstacleTest::SetUp();
    holder = &engine->CreateObject("Patch");
    // The template hangs under its own inactive parent, apart from the holder, so DebrisCopies
    // counts only what a burst adds beside the crate.
    GameObject& templates = engine->CreateObject("Templates");
    templates.SetActive(false);
    debrisTemplate = &templates.CreateChild("Debris");
    debrisTemplate->CreateChild("Piece");
    GameObject& go = holder->CreateChild("Crate");
    go.transform().SetLocalPosition({4.f, 0.5f, -5.f});
    renderer = &eng::AddMesh(go, "box");
    collider = &go.AddComponent<eng::BoxCollider>();
    collider->SetIsTrigger(true);
    crate = &go.AddComponent<Destroyable>();
    crate->isReuse = true;
    crate->waitForReuse = 10.f;
    crate->debrisObjects.emplace_back(debrisTemplate);
    GameObject& bumper = engine->CreateObject("Bumper");
    // The two colliders are set up alike except for their objects' names and tags; the tests pass
    // them straight to OnTriggerEnter, so no real overlap is needed.
    bumper.tag = "Hit_Collider";
    hit = &bumper.AddComponent<eng::BoxCollider>();
    GameObject& other = engine->CreateObject("Walker");
    other.tag = "Player";
    notHit = &other.AddComponent<eng::BoxCollider>();
    Frame();
  }
  int DebrisCopies() const {
    int n = 0;
    for (const auto& c : holder->children()) n += c->name == "Debris" ? 1 : 0;
    return n;
  }
  GameObject* Debris() const { return holder->FindChild("Debris"); }

  GameObject* holder = nullptr;
  GameObject* debrisTemplate = nullptr;
  Destroyable* crate = nullptr;
  eng::MeshRenderer* renderer = nullptr;
  eng::BoxCollider* collider = nullptr;
  eng::BoxCollider* hit = nullptr;
  eng::BoxCollider* notHit = nullptr;
};

TEST_F(WorldDestroyableTest, AHitBurstsItOnceAndAReusableOneComesBack) {
  crate->OnTriggerEnter(*notHit);
  EXPECT_FALSE(crate->once) << "only the car's hit collider bursts it";

  crate->OnTriggerEnter(*hit);
  EXPECT_TRUE(crate->once);
  // ASSERT, not EXPECT: Debris() is dereferenced next, so the test must stop if no copy was made.
  ASSERT_EQ(DebrisCopies(), 1);
  EXPECT_TRUE(Debris()->activeSelf());
  EXPECT_EQ(Debris()->transform().position(), crate->transform().position());
  Frame();
  Frame();
  EXPECT_FALSE(renderer->enabled());
  EXPECT_FALSE(collider->enabled());

  crate->OnTriggerEnter(*hit);  // hit again while in pieces
  EXPECT_EQ(DebrisCopies(), 1);

  Wait(10.1);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_TRUE(collider->enabled());
  EXPECT_FALSE(crate->once);

  // The next burst reuses the pieces of the first.
  const std::size_t objects = engine->objectCount();
  crate->OnTriggerEnter(*hit);
  EXPECT_EQ(DebrisCopies(), 1);
  // The total catches an extra object anywhere in the scene, where DebrisCopies sees only the
  // holder's direct children.
  EXPECT_EQ(engine->objectCount(), objects);
}

TEST_F(WorldDestroyableTest, EnoughDamageBurstsItAndMoreDamageDoesNotBurstItAgain) {
  // A whole crate has 100 to lose: 60 leaves 40, and the next 40 brings it to exactly 0, which
  // already counts as burst.
  crate->Take_Damage(60.f);
  EXPECT_FALSE(crate->once);
  EXPECT_EQ(DebrisCopies(), 0);
  crate->Take_Damage(40.f);  // exactly 0 left
  EXPECT_TRUE(crate->once);
  EXPECT_EQ(DebrisCopies(), 1);
  // Pieces are put away by hand, so a second burst would give itself away by switching them on
  // again.
  Debris()->SetActive(false);
  crate->Take_Damage(30.f);
  EXPECT_FALSE(Debris()->activeSelf()) << "no second burst of an object already in pieces";
}

TEST_F(WorldDestroyableTest, OneThatIsRemovedAfterUseIsGoneTheFrameAfter) {
  crate->removeAfterUse = true;
  crate->isReuse = false;
  // The Ref tests false once its object is gone. The raw crate pointer can't tell, and mustn't be
  // used after the two frames below.
  eng::Ref<GameObject> self(crate->gameObject());
  crate->OnTriggerEnter(*hit);
  EXPECT_TRUE(self);
  Frame();
  Frame();
  EXPECT_FALSE(self);
  EXPECT_EQ(DebrisCopies(), 1) << "its pieces stay";
}

TEST_F(WorldDestroyableTest, RestoreMakesItWholeAndPutsItsPiecesAway) {
  // Far more than the 100 it has, so Restore has to set the full value again whatever the
  // overshoot.
  crate->Take_Damage(250.f);
  Frame();
  Frame();
  crate->Restore();
  EXPECT_TRUE(renderer->enabled());
  EXPECT_FALSE(crate->once);
  EXPECT_FLOAT_EQ(crate->totalDamageValue, 100.f);
  EXPECT_FALSE(Debris()->activeSelf());
  Wait(10.1);
  EXPECT_TRUE(renderer->enabled()) << "the pending return does not run after a restore";
}

}  // namespace
