// The car's respawn point follows the triggers it passes, and a car stuck with the throttle held is
// put back there.
#include <gtest/gtest.h>

#include "foundation/PrefKeys.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "tests/world/RoadFixture.h"
#include "world/CarLink.h"
#include "world/RespawnOnHit.h"
#include "world/StuckCollisionForRespawn.h"

namespace world_test {
namespace {

using eng::GameObject;

class RespawnTest : public RoadFixture {
 protected:
  void Hold(bool gas) {
    auto& controls = engine->system<eng::TouchControls>();
    if (gas) {
      controls.Press(eng::controls::kGas, eng::InputSource::Script);
    } else {
      controls.Release(eng::controls::kGas, eng::InputSource::Script);
    }
  }
  // As getting in does: the flag, and the car becomes the controllable player vehicle with its engine
  // running, reading the gas control.
  void SitInCar() {
    store->SetInt(PrefKeys::PlayerInCar.key, 1);
    auto* vehicles = eng::VehicleSceneManager::Instance();
    if (!vehicles) vehicles = &engine->CreateObject("VehicleSceneManager").AddComponent<eng::VehicleSceneManager>();
    vehicles->RegisterPlayer(carManager->playerCar.get(), true, true);
  }
  glm::vec3 RespawnPoint() { return road.respawnPoint->transform().position(); }
  glm::vec3 ResetPlace() { return RespawnPoint() + glm::vec3(0.f, world::kResetHeight, 0.f); }
  // Somewhere on the road away from the respawn point.
  glm::vec3 StuckPlace() { return RespawnPoint() + glm::vec3(120.f, 0.f, 0.f); }
};

TEST_F(RespawnTest, TheRespawnPointMovesToTheLastTriggerTheCarPassed) {
  StartScene();
  GameObject& body = car();
  body.tag = "Pick";
  GameObject& shell = body.CreateChild("Body");
  auto& collider = shell.AddComponent<eng::BoxCollider>();
  GameObject& walker = engine->CreateObject("Walker");
  walker.tag = "Player";
  auto& walkerCollider = walker.AddComponent<eng::BoxCollider>();

  PatchObjects& chunk = slot(0);
  for (const char* name : {"Respawn/Respawn_B", "Respawn/Respawn_A"}) {
    for (int patch : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " of patch " + std::to_string(patch));
      auto* trigger = chunk._patches[patch]->FindChild(name)->GetComponent<StuckCollisionForRespawn>();
      trigger->OnTriggerEnter(collider);  // a collider of the car's body, tagged on the body
      EXPECT_TRUE(Near(RespawnPoint(), trigger->_spawn_Position->transform().position()));
    }
  }
  const glm::vec3 before = RespawnPoint();
  chunk._patches[3]->FindChild("Respawn/Respawn_A")->GetComponent<StuckCollisionForRespawn>()->OnTriggerEnter(walkerCollider);
  EXPECT_TRUE(Near(RespawnPoint(), before)) << "only the car moves the respawn point";
}

TEST_F(RespawnTest, ACarDrivenBesideTheRoadStillCarriesItsRespawnPointAlong) {
  // Off the road the car must pass the respawn triggers too: a reset to a point left far behind
  // would drop it over a patch that has been switched off, with no ground under it.
  StartScene();
  GameObject& body = car();
  body.tag = "Pick";
  body.CreateChild("Body").AddComponent<eng::BoxCollider>(glm::vec3(1.8f, 1.2f, 4.f));
  PatchObjects& chunk = slot(0);
  const float edge = values.valleyHalfWidth - 3.f;
  for (float side : {-1.f, 1.f}) {
    for (int patch : {1, 2}) {
      SCOPED_TRACE("patch " + std::to_string(patch) + (side < 0.f ? ", right of the road" : ", left of the road"));
      chunk.ActivateChunks(patch);  // the player's own patch, as its entry trigger makes it
      auto* trigger = chunk._patches[patch]->FindChild("Respawn/Respawn_A")->GetComponent<StuckCollisionForRespawn>();
      const glm::vec3 at = trigger->transform().position();
      for (float dx = -6.f; dx <= 6.f; dx += 0.5f) {
        car().transform().SetPosition({at.x + dx, 0.8f, side * edge});
        Frame(1.0 / 60.0);
      }
      EXPECT_TRUE(Near(RespawnPoint(), trigger->_spawn_Position->transform().position()));
    }
  }
}

TEST_F(RespawnTest, ACarThatFellOutOfTheWorldIsPutBack) {
  StartScene();
  auto* body = car().GetComponent<eng::Rigidbody>();
  body->isKinematic = false;
  car().transform().SetPosition(RespawnPoint() + glm::vec3(40.f, -20.f, 0.f));
  Frame();
  EXPECT_LT(car().transform().position().y, RespawnPoint().y - 15.f) << "20 m down is not out of the world yet";

  car().transform().SetPosition(RespawnPoint() + glm::vec3(40.f, -80.f, 0.f));
  body->velocity = {0.f, -40.f, 0.f};
  Frame();
  EXPECT_TRUE(Near(car().transform().position(), ResetPlace(), 0.5f));
  EXPECT_LT(glm::length(body->velocity), 1.f) << "put back at rest";
}

TEST_F(RespawnTest, ACarStuckWithTheThrottleHeldIsPutBackAndDetectionPauses) {
  StartScene();
  RespawnOnHit& detector = *road.stuckDetector;
  SitInCar();
  Hold(true);
  car().transform().SetPosition(StuckPlace());
  Wait(0.8);
  EXPECT_TRUE(Near(car().transform().position(), StuckPlace())) << "not a full second of being stuck yet";
  Wait(0.5);
  EXPECT_TRUE(Near(car().transform().position(), ResetPlace()));
  EXPECT_TRUE(Near(car().transform().forward(), {1.f, 0.f, 0.f}));
  EXPECT_FALSE(detector.stayCollided);

  // Stuck again at once: nothing happens until the pause is over and a second has gone by.
  Wait(1.1);
  car().transform().SetPosition(StuckPlace());
  Wait(3.0);
  EXPECT_TRUE(Near(car().transform().position(), StuckPlace())) << "detection pauses for `time` seconds";
  EXPECT_FALSE(detector.stayCollided);
  Wait(2.5);
  EXPECT_TRUE(Near(car().transform().position(), ResetPlace()));
}

TEST_F(RespawnTest, ACarThatMovesIsNeverPutBack) {
  struct Case {
    const char* what;
    bool sitting, gas;
    float accel;     // m/s² from a standstill; 0 with `speed` for a steady crawl
    float speed;
  };
  const Case cases[] = {
      {"no throttle, standing still", true, false, 0.f, 0.f},
      {"throttle held while the player is on foot", false, true, 0.f, 0.f},
      {"crawling at 3 m/s, less than stuckDistance per frame", true, true, 0.f, 3.f},
      {"pulling away from a standstill", true, true, 2.f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartScene();
    if (c.sitting) SitInCar();
    Hold(false);
    glm::vec3 at = StuckPlace();
    car().transform().SetPosition(at);
    Wait(2.0);  // standing with the gas released first
    Hold(c.gas);
    float v = c.speed;
    for (int frame = 0; frame < 6 * 60; ++frame) {
      const float dt = 1.f / 60.f;
      v += c.accel * dt;
      at.x += v * dt;
      car().transform().SetPosition(at);
      Frame(dt);
      ASSERT_TRUE(Near(car().transform().position(), at)) << "put back at frame " << frame;
    }
    Hold(false);
    store->SetInt(PrefKeys::PlayerInCar.key, 0);
  }
}

TEST_F(RespawnTest, ChangingFromReverseToForwardAtLowSpeedIsNotBeingStuck) {
  struct Case {
    const char* what;
    double reverseSeconds;  // brake held (reverse engages near standstill), then the gas
  };
  const Case cases[] = {
      {"a short reverse", 1.0},
      {"backing up a few metres", 2.5},
      {"a long reverse", 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartScene();
    // The car as the gameplay scene makes it: a real body on the road.
    auto* body = car().GetComponent<eng::Rigidbody>();
    body->isKinematic = false;
    body->useGravity = true;
    body->mass = 1400.f;
    car().AddComponent<eng::BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
    car().transform().SetPositionAndRotation(StuckPlace() + glm::vec3(0.f, 0.6f, 0.f),
                                             glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f)));
    SitInCar();
    auto& controls = engine->system<eng::TouchControls>();
    eng::LogCapture logs;
    for (int f = 0; f < 60; ++f) Frame();  // settle on the road
    controls.Press(eng::controls::kBrake, eng::InputSource::Script);
    for (int f = 0; f < static_cast<int>(c.reverseSeconds * 60.0); ++f) Frame();
    const float backed = StuckPlace().x - car().transform().position().x;
    controls.Release(eng::controls::kBrake, eng::InputSource::Script);
    Hold(true);
    for (int f = 0; f < 4 * 60; ++f) Frame();
    Hold(false);
    EXPECT_GT(backed, 0.2f) << "the car never reversed";
    EXPECT_GT(car().transform().position().x, StuckPlace().x - backed + 5.f) << "the car never drove forward";
    EXPECT_FALSE(logs.contains(eng::LogLevel::Debug, "putting it back")) << logs.joined(eng::LogLevel::Debug);
    store->SetInt(PrefKeys::PlayerInCar.key, 0);
  }
}

}  // namespace
}  // namespace world_test
