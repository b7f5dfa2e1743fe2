// Particle effects: the emitter's pool and motion, the burst of a destroyable, the car's brake smoke
// and its contact particles. All headless: the emitters move the same way without a window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "animals/BasicCheractor.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Particles.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleController.h"
#include "vehicle/CarController.h"
#include "world/BurstParticles.h"

namespace {

using eng::GameObject;
using eng::ParticleEmitter;

// Drives particle emitters through whole engine frames and compares live counts, positions and
// colours with values worked out by hand. A base fixture owns the engine, makes emitters and
// advances time; a derived one adds a car, its ground and its driving buttons. Each test sets an
// emitter's fields first, then emits or runs frames, and then reads the pool back. Time passes
// only through the ticks a test asks for, so lifetimes, rates and frame counts have to be chosen
// together.
constexpr double kFrame = 1.0 / 60.0;

class ParticlesTest : public ::testing::Test {
 protected:
  // The emitter comes back with its default settings and nothing emitted by this helper, so a test
  // can set capacity and lifetime before its first particle.
  ParticleEmitter& MakeEmitter(const char* name = "Emitter", glm::vec3 at = glm::vec3(0.f)) {
    GameObject& go = engine.CreateObject(name);
    go.transform().SetPosition(at);
    return go.AddComponent<ParticleEmitter>();
  }
  // Sixty frames make one second of game time at normal time scale; the frame counts in these
  // tests are chosen on that basis.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kFrame);
  }
  eng::Engine engine;
};

// Without jitter or spread the particles move and age alike, so the first one can stand for them
// all. After 30 frames, 0.5 s, it has gone 2 * 0.5 = 1 along x and fallen about 0.5 * 10 * 0.25 =
// 1.25, which clears the limit of 1 below. Its alpha is then half way from 1 to 0.
TEST_F(ParticlesTest, ParticlesFlyFallAgeAndDieAndAFullPoolDropsTheRest) {
  ParticleEmitter& e = MakeEmitter("Emitter", {0.f, 5.f, 0.f});
  e.capacity = 8;
  e.lifetime = 1.f;
  e.lifetimeJitter = 0.f;
  e.spread = 0.f;
  e.velocity = {2.f, 0.f, 0.f};
  e.gravity = 10.f;
  e.startColor = {1.f, 1.f, 1.f, 1.f};
  e.endColor = {1.f, 1.f, 1.f, 0.f};
  e.Emit(20);
  EXPECT_EQ(e.aliveCount(), 8) << "the pool holds what it holds; the rest are dropped";

  Frames(30);  // half a second
  ASSERT_EQ(e.aliveCount(), 8);
  const eng::Particle& p = e.particles()[0];
  EXPECT_NEAR(p.position.x, 1.f, 0.05f) << "carried by its velocity";
  EXPECT_LT(p.position.y, 5.f - 1.f) << "pulled down by gravity";
  EXPECT_NEAR(e.ColorOf(p).a, 0.5f, 0.05f) << "half way through its life";

  // Makes 62 frames in all, about 1.03 s: two frames past the one-second lifetime, so rounding in
  // the summed frame times cannot keep a particle alive.
  Frames(32);
  EXPECT_EQ(e.aliveCount(), 0) << "each dies at the end of its lifetime";
  e.Emit(3);
  EXPECT_EQ(e.aliveCount(), 3) << "the dead ones' slots are used again";
}

// The floor lies at 2 - 1.5 = 0.5. Falling 1.5 from rest takes about 0.55 s, so after 120 frames
// the particle has long landed, and the 5 s lifetime keeps it there to be looked at. The height
// must match to float precision, so the particle has to be set onto the floor, not merely stopped
// near it.
TEST_F(ParticlesTest, AFloorStopsParticlesWhereTheyLand) {
  ParticleEmitter& e = MakeEmitter("Emitter", {0.f, 2.f, 0.f});
  e.lifetime = 5.f;
  e.spread = 0.f;
  e.velocity = glm::vec3(0.f);
  e.gravity = 9.81f;
  e.floorDrop = 1.5f;
  e.Emit(1);
  Frames(120);
  ASSERT_EQ(e.aliveCount(), 1);
  EXPECT_FLOAT_EQ(e.particles()[0].position.y, 0.5f);
}

// The 10 s lifetime and the pool of 200 keep deaths and a full pool out of the count: 30 a second
// for one second gives 30, then half that rate adds 15 to make 45. The tolerance of 1 allows for a
// fraction of a particle still owed at a frame's end.
TEST_F(ParticlesTest, AStreamEmitsAtItsRateOnlyWhileOn) {
  ParticleEmitter& e = MakeEmitter();
  e.capacity = 200;
  e.lifetime = 10.f;
  e.rate = 30.f;
  e.emitting = true;
  Frames(60);
  EXPECT_NEAR(e.aliveCount(), 30, 1);
  e.rateScale = 0.5f;
  Frames(60);
  EXPECT_NEAR(e.aliveCount(), 45, 1);
  e.emitting = false;
  const int before = e.aliveCount();
  Frames(60);
  EXPECT_EQ(e.aliveCount(), before);
  // Paused play (time scale 0) neither emits nor ages.
  e.emitting = true;
  // The frames still run but no game time passes. Unpaused, these 30 frames at 15 a second would
  // have added about seven particles.
  engine.clock().timeScale = 0.f;
  Frames(30);
  EXPECT_EQ(e.aliveCount(), before);
}

// The copy is emptied and filled to 6 while the original must stay at 4, so a shared pool would
// show in either count. No frame runs, so the copy's first particle is still where it was spawned,
// at the copy's own position.
TEST_F(ParticlesTest, ACopyOfAnEmitterHasAPoolOfItsOwn) {
  ParticleEmitter& e = MakeEmitter();
  e.capacity = 6;
  e.Emit(4);
  GameObject& copy = engine.Instantiate(e.gameObject(), glm::vec3(10.f, 0.f, 0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
  ParticleEmitter& c = *copy.GetComponent<ParticleEmitter>();
  c.Clear();
  c.Emit(6);
  EXPECT_EQ(c.aliveCount(), 6);
  EXPECT_EQ(e.aliveCount(), 4);
  EXPECT_NEAR(c.particles()[0].position.x, 10.f, 1e-3f);
}

// ------------------------------------------------------------------ the burst of a destroyable

TEST_F(ParticlesTest, ABurstEmitsItsCountOnceEachTimeItIsShown) {
  GameObject& go = engine.CreateObject("Burst");
  // Hidden while it is put together, so that the burst goes off at the SetActive below, with its
  // count and the emitter already set.
  go.SetActive(false);
  auto& burst = go.AddComponent<BurstParticles>();
  burst.burstCount = 12;
  burst.lifetime = 0.2f;
  auto& chips = go.AddComponent<ParticleEmitter>();
  // Room for more than the 12 of the burst: a stream wrongly left on would push the count above 12
  // instead of being hidden by a full pool.
  chips.capacity = 40;
  chips.lifetime = 0.8f;
  chips.lifetimeJitter = 0.f;
  chips.rate = 100.f;  // a stream setting: a burst must not turn it on

  // The second round shows that the effect arms itself again after it has put itself away.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    go.SetActive(true);
    // Checked before any frame has run: the burst has to happen within SetActive itself.
    EXPECT_EQ(chips.aliveCount(), 12);
    int most = 0;
    // Half a second: past the effect's own 0.2 s but short of the chips' 0.8 s. The 40 frames
    // further down bring it to about 1.17 s, when the chips are gone too.
    for (int f = 0; f < 30; ++f) {
      Frames(1);
      most = std::max(most, chips.aliveCount());
    }
    EXPECT_EQ(most, 12) << "nothing more is emitted after the burst";
    EXPECT_TRUE(burst.bursting()) << "the chips outlive the effect's own pieces";
    EXPECT_TRUE(go.activeSelf());
    Frames(40);
    EXPECT_EQ(chips.aliveCount(), 0);
    EXPECT_FALSE(burst.bursting());
    EXPECT_FALSE(go.activeSelf()) << "the effect puts itself away when its chips are gone";
  }
}

// ------------------------------------------------------------------ the car's effects

// A flat ground under a car with its own driving buttons and brake smoke of two grounds on every wheel.
class CarEffectsTest : public ParticlesTest {
 protected:
  // The ground box is 1 high and centred at -0.5, so its top is at y = 0. The wheels must be set
  // up before the smoke, since one emitter is made for each of them. Nothing here assigns the
  // panel's brakeButton, which the tests press, so the panel must find it among its children.
  void SetUp() override {
    ground = &engine.CreateObject("Ground");
    ground->tag = "Ground";
    ground->transform().SetPosition({0.f, -0.5f, 0.f});
    ground->AddComponent<eng::BoxCollider>(glm::vec3(200.f, 1.f, 200.f));

    GameObject& car = engine.CreateObject("Car");
    car.transform().SetPosition({0.f, 0.7f, 0.f});
    car.AddComponent<eng::Rigidbody>().mass = 1400.f;
    car.AddComponent<eng::BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
    controller = &car.AddComponent<eng::VehicleController>();
    controller->SetStandardWheels();
    GameObject& panel = engine.CreateObject("DrivingControls");
    for (const char* name : {"Gas", "Brake", "Left", "Right"}) {
      panel.CreateChild(name).AddComponent<eng::DriveButton>().control = name;
    }
    buttons = &panel.AddComponent<eng::DriveButtons>();
    controller->driveButtons = buttons;
    // This order fixes the indexes: 0 is Ground and 1 is Gravel, as Emitting reads them.
    for (const char* tag : {"Ground", "Gravel"}) {
      eng::VehicleController::GroundParticles g;
      g.groundTag = tag;
      for (std::size_t i = 0; i < controller->wheels.size(); ++i) {
        g.wheelEmitters.emplace_back(&car.CreateChild(std::string(tag) + std::to_string(i)).AddComponent<ParticleEmitter>());
      }
      controller->brakeParticles.push_back(std::move(g));
    }
    Frames(60);  // settled on its springs
  }

  // How many wheels emit the particles of each ground: {Ground, Gravel}.
  std::pair<int, int> Emitting() const {
    // Adds up the emitting switches, not live particles, so smoke left over from an earlier case
    // does not count.
    std::pair<int, int> n{0, 0};
    for (const auto& e : controller->brakeParticles[0].wheelEmitters) n.first += e->emitting;
    for (const auto& e : controller->brakeParticles[1].wheelEmitters) n.second += e->emitting;
    return n;
  }

  // These point at what SetUp made in the fixture's engine and own nothing.
  GameObject* ground = nullptr;
  eng::VehicleController* controller = nullptr;
  eng::DriveButtons* buttons = nullptr;
};

TEST_F(CarEffectsTest, BrakeSmokeComesFromEachWheelOnItsGroundOnlyWhileTheBrakeIsHeld) {
  // The cases expect smoke from four wheels, so all four must be on the ground first.
  ASSERT_EQ(controller->groundedWheelCount(), 4);
  struct Case {
    const char* what;
    bool brake;
    const char* groundTag;
    bool lifted;
    std::pair<int, int> expect;
  };
  // The cases share one car and run in order, each starting from the state the last one left.
  const Case cases[] = {
      {"released on the road", false, "Ground", false, {0, 0}},
      {"held on the road", true, "Ground", false, {4, 0}},
      {"held on gravel", true, "Gravel", false, {0, 4}},
      {"held on something with no smoke", true, "Untagged", false, {0, 0}},
      {"held in the air", true, "Ground", true, {0, 0}},
      {"released again", false, "Ground", false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ground->tag = c.groundTag;
    // To lift the car the ground is dropped by about 20 instead, leaving the wheels with nothing
    // under them.
    ground->transform().SetPosition({0.f, c.lifted ? -20.f : -0.5f, 0.f});
    buttons->brakeButton->pressing = c.brake;
    Frames(2);
    EXPECT_EQ(Emitting(), c.expect);
    // The car has begun to fall, so ground and car go back to their starting places, its speed is
    // cleared and it gets a second to settle before the next case.
    if (c.lifted) {
      ground->transform().SetPosition({0.f, -0.5f, 0.f});
      controller->transform().SetPosition({0.f, 0.7f, 0.f});
      controller->rigid()->velocity = glm::vec3(0.f);
      Frames(60);
    }
  }
  // The smoke that was made stays behind and thins out on its own.
  buttons->brakeButton->pressing = true;
  // The last case left the tag at Ground, so it is the emitters at index 0 that smoke here.
  Frames(30);
  const ParticleEmitter& smoke = *controller->brakeParticles[0].wheelEmitters[0];
  EXPECT_GT(smoke.aliveCount(), 0);
  buttons->brakeButton->pressing = false;
  Frames(300);
  EXPECT_EQ(smoke.aliveCount(), 0);
}

// Hands the controller a collision directly, with no physics step. The two contacts lie 2 apart in
// x, so particles put at the second one or between them would fail the distance check.
TEST_F(ParticlesTest, TheCarShowsContactParticlesAtTheFirstContactUnlessItHitAnAnimal) {
  GameObject& car = engine.CreateObject("PlayerCar");
  car.AddComponent<eng::Rigidbody>();
  CarController& controller = car.AddComponent<CarController>();
  ParticleEmitter& puff = car.CreateChild("ContactParticles").AddComponent<ParticleEmitter>();
  controller.contactParticles = &puff;
  controller.contactParticleCount = 9;
  GameObject& wall = engine.CreateObject("Wall");
  wall.AddComponent<eng::BoxCollider>();
  GameObject& deer = engine.CreateObject("Deer");
  deer.AddComponent<eng::Rigidbody>();
  deer.AddComponent<BasicCheractor>();

  struct Case {
    GameObject* other;
    int expect;
  };
  for (const Case& c : {Case{&wall, 9}, Case{&deer, 0}}) {
    SCOPED_TRACE(c.other->name);
    puff.Clear();
    eng::Collision hit;
    hit.gameObject = c.other;
    eng::ContactPoint first, second;
    first.point = {1.f, 0.5f, 2.f};
    second.point = {-1.f, 0.5f, 2.f};
    hit.contacts = {first, second};
    controller.OnCollisionEnter(hit);
    ASSERT_EQ(puff.aliveCount(), c.expect);
    // No frame has run since the hit, so the particles are still at their spawn point. For the
    // deer there are none and the loop does nothing.
    for (int i = 0; i < puff.aliveCount(); ++i) {
      EXPECT_NEAR(glm::length(puff.particles()[i].position - first.point), 0.f, 1e-4f) << "at the first contact";
    }
  }
}

}  // namespace
