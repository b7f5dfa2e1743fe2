// The cockpit of the first-person car view in the real gameplay scene: when it is shown, what the
// camera sees of it, and its wheel and needles following the car.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "gameplay/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleCamera.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/CockpitGauges.h"
#include "vehicle/RCCCarHandler.h"

namespace {

using eng::GameObject;
using eng::VehicleCameraMode;

constexpr double kFrame = 1.0 / 60.0;
constexpr float kAspect = 16.f / 9.f;  // the window's 1280x720

class Cockpit : public foundation_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGameplay();
    Prefs::Set(PrefKeys::Car_Tutorials, 1);
    Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
  }
  void Frame() { engine().Tick(kFrame); }
  CarController& car() { return *CarManager::Instance()->playerCar; }
  eng::VehicleCamera& carCamera() { return *ReferenceManager::Instance()->activePlayerCamera; }
  eng::Camera& lens() { return *carCamera().gameObject().GetComponentInChildren<eng::Camera>(true); }
  GameObject& cockpit() { return *car().gameObject().FindChild("Cockpit"); }
  CockpitGauges& gauges() { return *cockpit().GetComponent<CockpitGauges>(); }
  GameObject& driverModel() { return *car().gameObject().GetComponent<RCCCarHandler>()->carDriver; }
  void GetIn() {
    CarManager::Instance()->registerRCCCar(0);
    ASSERT_TRUE(LevelManager::Instance()->isPlayerInCar);
    Frame();
  }
  void GetOut() {
    CarManager::Instance()->dDegisterRCCCar(0);
    Frame();
  }
  // Where a part's local +Y points, in the car's frame as the driver sees it (+X right, +Y up).
  glm::vec2 Pointing(const GameObject& part) {
    const glm::vec3 world = part.transform().TransformDirection({0.f, 1.f, 0.f});
    const glm::vec3 local = car().transform().InverseTransformDirection(world);
    return glm::normalize(glm::vec2(local.x, local.y));
  }
};

// The cockpit is drawn in the cockpit view only, and the driver model is hidden there, however the
// view and the seat change; the camera's near plane follows the view.
TEST_F(Cockpit, ShownInTheCockpitViewOnly) {
  EXPECT_FALSE(cockpit().activeSelf()) << "on foot";
  GetIn();
  EXPECT_EQ(carCamera().cameraMode, VehicleCameraMode::TPS);
  EXPECT_FALSE(cockpit().activeSelf()) << "chase view";
  const float chaseNear = lens().nearClipPlane;
  carCamera().ChangeCamera();
  EXPECT_TRUE(cockpit().activeSelf());
  EXPECT_FALSE(driverModel().activeSelf());
  EXPECT_LT(lens().nearClipPlane, chaseNear);
  carCamera().ChangeCamera();
  EXPECT_FALSE(cockpit().activeSelf());
  EXPECT_TRUE(driverModel().activeSelf());
  EXPECT_FLOAT_EQ(lens().nearClipPlane, chaseNear);
  // Out of the car in the cockpit view, and back in: getting in shows the driver model again, and the
  // camera coming on hides it once more.
  carCamera().ChangeCamera();
  GetOut();
  EXPECT_FALSE(cockpit().activeSelf()) << "on foot after leaving in the cockpit view";
  GetIn();
  EXPECT_TRUE(cockpit().activeSelf());
  EXPECT_FALSE(driverModel().activeSelf());
}

// From the driver's eyes every dial is wholly in view, above the bottom of the screen where the driving
// screen shows the speed, and no part of the cockpit in view is cut away by the near clip plane.
TEST_F(Cockpit, TheCameraSeesTheWholeDashboard) {
  GetIn();
  carCamera().SetCameraMode(VehicleCameraMode::FPS);
  Frame();
  const eng::Camera& cam = lens();
  int inView = 0;
  float nearest = 1e9f;
  for (const eng::MeshRenderer* r : cockpit().GetComponentsInChildren<eng::MeshRenderer>()) {
    const glm::mat4& model = r->transform().localToWorld();
    for (const eng::Vertex& v : r->mesh->vertices) {
      const glm::vec3 p = cam.WorldToViewportPoint(glm::vec3(model * glm::vec4(v.position, 1.f)), kAspect);
      if (p.z <= 0.f || p.x < 0.f || p.x > 1.f || p.y < 0.f || p.y > 1.f) continue;
      ++inView;
      nearest = std::min(nearest, p.z);
    }
  }
  EXPECT_GT(inView, 100);
  EXPECT_GT(nearest, cam.nearClipPlane) << "metres in front of the eyes of the nearest cockpit corner in view";
  for (const char* needle : {"SpeedNeedle", "FuelNeedle", "EngineOilNeedle", "CoolantNeedle"}) {
    const GameObject& n = *cockpit().FindChild(needle);
    const float radius = n.transform().lossyScale().x;
    for (const glm::vec3 edge : {glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 1, 0)}) {
      const glm::vec3 world = n.transform().position() + car().transform().TransformDirection(edge * radius);
      const glm::vec3 p = cam.WorldToViewportPoint(world, kAspect);
      EXPECT_TRUE(p.x > 0.f && p.x < 1.f && p.y > 0.15f && p.y < 1.f) << needle << " at " << p.x << ", " << p.y;
    }
  }
}

// The needles read what the car has: 0 km/h at the dial's lower left, the top of the scale at its
// lower right, empty fluids to the left of straight up, full ones to its right; the wheel turns the way
// the car steers.
TEST_F(Cockpit, WheelAndNeedlesFollowTheCar) {
  GetIn();
  carCamera().SetCameraMode(VehicleCameraMode::FPS);
  CarController& c = car();
  const struct {
    const char* what;
    float speed, fuelShare, oilShare, coolantShare, steer;
  } cases[] = {
      {"standing, empty, straight", 0.f, 0.f, 0.f, 0.f, 0.f},
      {"half the scale, half full, steering right", 120.f, 0.5f, 0.5f, 0.5f, 1.f},
      {"flat out, full, steering left", 240.f, 1.f, 1.f, 1.f, -1.f},
      {"past the scale and the tank", 400.f, 1.5f, 1.2f, 3.f, 0.5f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    c.speed = k.speed;
    c.fuelTank = k.fuelShare * c.fuelTankCapacity;
    c._currentEngineOil = k.oilShare * c.engineOilAmount;
    c._currentWaterCoolent = k.coolantShare * c.waterCoolentAmount;
    c.steerInput = k.steer;
    gauges().LateUpdate();
    const glm::vec2 speed = Pointing(*gauges().speedNeedle);
    const float scale = std::min(k.speed / gauges().speedometerMax, 1.f);
    if (scale == 0.f) EXPECT_TRUE(speed.x < -0.5f && speed.y < 0.f) << speed.x << ", " << speed.y;
    if (scale == 0.5f) EXPECT_NEAR(speed.x, 0.f, 0.02f);
    if (scale == 1.f) EXPECT_TRUE(speed.x > 0.5f && speed.y < 0.f) << speed.x << ", " << speed.y;
    const struct {
      const char* name;
      const GameObject* needle;
      float share;
    } fluids[] = {{"fuel", gauges().fuelNeedle.get(), k.fuelShare},
                  {"engine oil", gauges().engineOilNeedle.get(), k.oilShare},
                  {"coolant", gauges().coolantNeedle.get(), k.coolantShare}};
    for (const auto& f : fluids) {
      const glm::vec2 p = Pointing(*f.needle);
      EXPECT_GT(p.y, 0.f) << f.name << " needle below its dial";
      if (f.share <= 0.f) EXPECT_LT(p.x, -0.5f) << f.name;
      if (f.share == 0.5f) EXPECT_NEAR(p.x, 0.f, 0.02f) << f.name;
      if (f.share >= 1.f) EXPECT_GT(p.x, 0.5f) << f.name;
    }
    // The wheel's top, as the driver sees it, goes the way the car steers.
    const glm::vec2 top = Pointing(*gauges().steeringWheel);
    if (k.steer == 0.f) EXPECT_NEAR(top.x, 0.f, 1e-3f);
    if (k.steer != 0.f) EXPECT_GT(top.x * k.steer, 0.3f);
  }
}

// Driving with the cockpit on: the speedometer reads, on its scale, the speed the car reaches.
TEST_F(Cockpit, TheSpeedometerReadsTheSpeedWhileDriving) {
  GetIn();
  carCamera().SetCameraMode(VehicleCameraMode::FPS);
  car().SetInputs(1.f, 0.f, 0.f);
  const CockpitGauges& g = gauges();
  auto reading = [&] {
    const glm::vec2 p = Pointing(*g.speedNeedle);
    const float clockwise = glm::degrees(std::atan2(p.x, p.y));  // from straight up
    return (clockwise / g.speedometerSweep + 0.5f) * g.speedometerMax;
  };
  for (int second = 1; second <= 4; ++second) {
    for (int i = 0; i < 60; ++i) Frame();
    SCOPED_TRACE(second);
    EXPECT_NEAR(reading(), car().speed, 2.f);
  }
  EXPECT_GT(car().speed, 40.f);
}

}  // namespace
