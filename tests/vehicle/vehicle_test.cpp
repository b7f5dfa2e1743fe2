// The car: driving, braking, reverse, steering, drag, engine start, damage and repair, recovery, and
// the scene manager, buttons and camera around it. Every car here drives on the real physics world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSceneManager.h"

using namespace eng;

namespace {

// A 40 m wide, 4 km long flat road made of 10 m long quads, top at y = 0, along +Z.
void BuildRoad(Engine& engine) {
  // The strip runs from z = -2000 to z = 2000 and is centred on x = 0, so a car started at the
  // origin has 2 km of road each way.
  GameObject& road = engine.CreateObject("Road");
  std::vector<glm::vec3> v;
  std::vector<std::uint32_t> idx;
  // The loop uses <= because 400 quads need 401 rows of points. Each row adds the left edge and
  // then the right edge, and the index arithmetic below depends on that order.
  for (int k = 0; k <= 400; ++k) {
    const float z = -2000.f + 10.f * static_cast<float>(k);
    v.push_back({-20.f, 0.f, z});
    v.push_back({20.f, 0.f, z});
  }
  for (std::uint32_t k = 0; k < 400; ++k) {
    // Row k starts at vertex 2k, so k = 0 gives the triangles 0, 2, 1 and 1, 2, 3. With this
    // winding the right-hand rule points both normals up, towards the car; swapping two indices
    // would turn a face over.
    const std::uint32_t a = 2 * k;
    idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
  road.AddComponent<MeshCollider>().SetMesh(v, idx);
}

// A 1400 kg car with a 1.8 x 0.9 x 4.2 m body on four standard wheels.
template <class Car = VehicleController>
Car& BuildCar(Engine& engine, glm::vec3 position, glm::quat rotation = glm::quat(1.f, 0.f, 0.f, 0.f)) {
  GameObject& car = engine.CreateObject("Car");
  car.transform().SetPositionAndRotation(position, rotation);
  car.AddComponent<Rigidbody>().mass = 1400.f;
  car.AddComponent<BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
  Car& c = car.AddComponent<Car>();
  c.SetStandardWheels();
  return c;
}

// A hit at `localPoint` of the car, pushing its skin along `localPush`, at `impact` m/s.
void DentAt(VehicleController& car, glm::vec3 localPoint, glm::vec3 localPush, float impact) {
  // Builds the collision by hand and passes it straight to the damage code, so a test picks the
  // exact spot and speed without driving into anything. Point and push are given in the car's own
  // space and turned into world space here. `localPush` must have length 1, or `impact` is no
  // longer in m/s.
  Collision c;
  c.gameObject = &car.gameObject();
  c.relativeVelocity = car.transform().TransformDirection(localPush) * impact;
  ContactPoint cp;
  cp.point = car.transform().TransformPoint(localPoint);
  cp.normal = car.transform().TransformDirection(localPush);
  c.contacts.push_back(cp);
  car.ApplyCollisionDamage(c);
}

// Run(kFrame) therefore advances exactly one frame, which the tests use to see what a single
// update changes.
constexpr double kFrame = 0.02;  // one fixed step per frame

// Counts the hooks the game overrides.
class HookedCar : public VehicleController {
 public:
  // Each counter goes up before the base method is called or skipped, so it counts the calls to
  // the hook even when the default behaviour is switched off.
  int starts = 0, repairsFinished = 0, resets = 0;
  // When false, the base handler is not called, and `repairNow` stays set after the repair has
  // ended.
  bool clearRepairFlag = true;
  // When true, a reset is counted but the car is left where it stands.
  bool keepResetsInPlace = false;

 protected:
  void OnEngineStarting() override {
    ++starts;
    VehicleController::OnEngineStarting();
  }
  void OnRepairFinished() override {
    ++repairsFinished;
    if (clearRepairFlag) VehicleController::OnRepairFinished();
  }
  void ResetVehicle() override {
    ++resets;
    if (!keepResetsInPlace) VehicleController::ResetVehicle();
  }
};

// GoogleTest builds a new fixture for each test, so every test has its own engine and road and
// nothing carries over between them.
class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildRoad(engine); }

  // A 1400 kg car on four standard wheels with its own driving-button panel.
  HookedCar& MakeCar(glm::vec3 position = {0.f, 0.7f, 0.f}, glm::quat rotation = glm::quat(1.f, 0.f, 0.f, 0.f),
                     bool ownButtons = true) {
    // Without its own panel the car is left for a scene manager to supply one.
    HookedCar& c = BuildCar<HookedCar>(engine, position, rotation);
    if (ownButtons) c.driveButtons = &MakeButtons();
    return c;
  }

  // The four children get their control names before the DriveButtons component is added. Nothing
  // here assigns `gasButton` and the others, so the panel has to find them among these children.
  DriveButtons& MakeButtons() {
    GameObject& panel = engine.CreateObject("DrivingControls");
    for (const char* name : {"Gas", "Brake", "Left", "Right"}) {
      panel.CreateChild(name).AddComponent<DriveButton>().control = name;
    }
    return panel.AddComponent<DriveButtons>();
  }

  // Sets the pressed flag directly, without pointer events. The pedal value still ramps over the
  // following frames, so a test must run some time before it expects full effect.
  static void Hold(const Ref<DriveButton>& b, bool held) { b->pressing = held; }
  static DriveButtons& Buttons(VehicleController& c) { return *c.driveButtons; }

  void Run(double seconds) {
    // Rounding keeps a quotient that lands just below a whole number from losing a frame; 0.24 s
    // is 12 frames.
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
  // Runs until `done` holds or `limit` seconds pass; returns the seconds it took (limit if never).
  template <class F>
  double RunUntil(double limit, F done) {
    // The condition is checked before the first tick, so one that already holds returns 0. A
    // condition met only on the last tick returns about `limit` and looks the same as a timeout,
    // so callers should leave some room.
    double t = 0.0;
    while (t < limit && !done()) {
      engine.Tick(kFrame);
      t += kFrame;
    }
    return t;
  }
  // Full gas from rest until the car goes `kmh`, then everything released.
  void DriveUpTo(VehicleController& c, float kmh) {
    // `speed` is in km/h, whereas `forwardSpeed()` is signed and in m/s.
    Hold(Buttons(c).gasButton, true);
    // A fatal assertion returns from this helper only: the gas stays held and the calling test
    // goes on.
    ASSERT_LT(RunUntil(60.0, [&] { return c.speed >= kmh; }), 60.0) << "never reached " << kmh << " km/h";
    Hold(Buttons(c).gasButton, false);
  }
  static float Yaw(const VehicleController& c) {
    // Taking atan2 of x over z gives 0 degrees along +Z and +90 along +X. The result jumps between
    // 180 and -180, so differences are meaningful only while the car stays away from facing -Z.
    const glm::vec3 f = c.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }

  Engine engine;
};

// ------------------------------------------------------------------ driving

class VehicleMaxSpeedTest : public VehicleTest, public ::testing::WithParamInterface<float> {};

// Holds full gas for 45 s and follows the highest speed on every frame, so a brief overshoot of
// the limit fails even if the final speed is right.
TEST_P(VehicleMaxSpeedTest, AcceleratesFromRestToNearMaxspeedAndNeverBeyond) {
  const float maxspeed = GetParam();
  HookedCar& car = MakeCar();
  car.maxspeed = maxspeed;
  Run(1.0);  // settle on the springs
  ASSERT_EQ(car.groundedWheelCount(), 4);
  const float startZ = car.transform().position().z;

  Hold(Buttons(car).gasButton, true);
  float fastest = 0.f;
  double t = 0.0;
  float speedAt3s = 0.f;
  while (t < 45.0) {
    engine.Tick(kFrame);
    t += kFrame;
    fastest = std::max(fastest, car.speed);
    // Adding 0.02 again and again does not land exactly on 3.0, so the sample is taken by
    // tolerance. Without it `speedAt3s` could stay 0.
    if (std::fabs(t - 3.0) < 1e-6) speedAt3s = car.speed;
  }
  // A family car: a few seconds to pass 30 km/h, well under 100 km/h after 3 s.
  EXPECT_GT(speedAt3s, std::min(30.f, maxspeed - 5.f));
  EXPECT_LT(speedAt3s, 100.f);
  EXPECT_LE(fastest, maxspeed + 0.05f);
  // Together with the check above, this puts the final speed in a narrow band: for a limit of 120
  // it must lie between 115 and 120.05.
  EXPECT_GT(car.speed, maxspeed - 5.f);
  EXPECT_EQ(car.direction, 1);
  EXPECT_GT(car.transform().position().z, startZ + 100.f);  // forward is +Z
  EXPECT_NEAR(car.transform().position().x, 0.f, 1.f);   // and straight
  EXPECT_GT(car.engineRPM, car.minEngineRPM);
  EXPECT_LE(car.engineRPM, car.maxEngineRPM);
}

// With these limits the 3 s check asks for 30 km/h each time; the `maxspeed - 5` part would matter
// only for limits under 35.
INSTANTIATE_TEST_SUITE_P(Limits, VehicleMaxSpeedTest, ::testing::Values(60.f, 120.f, 180.f));

// Gears count from 0, so an index of 3 at 150 km/h means the fourth gear or higher. Braking to
// below 20 km/h must bring the gearbox back to one of the two lowest.
TEST_F(VehicleTest, VehicleGearboxShiftsUpWhileAcceleratingAndDownWhenSlowing) {
  HookedCar& car = MakeCar();
  Run(1.0);
  EXPECT_EQ(car.currentGear, 0);
  DriveUpTo(car, 150.f);
  const int topGearReached = car.currentGear;
  EXPECT_GE(topGearReached, 3);
  Hold(Buttons(car).brakeButton, true);
  RunUntil(20.0, [&] { return car.speed < 20.f; });
  Hold(Buttons(car).brakeButton, false);
  EXPECT_LE(car.currentGear, 1);
}

TEST_F(VehicleTest, VehicleBrakesToAStopInAPlausibleDistance) {
  HookedCar& car = MakeCar();
  Run(1.0);
  DriveUpTo(car, 80.f);
  const float brakeZ = car.transform().position().z;
  Hold(Buttons(car).brakeButton, true);
  // Stops at 0.3 m/s rather than at zero, because a brake still held at standstill engages reverse
  // and the car would start to move backwards.
  const double took = RunUntil(10.0, [&] { return car.forwardSpeed() <= 0.3f; });
  // 22 m/s on grip near 1 g, with the pedal ramping in: about 25..35 m.
  const float distance = car.transform().position().z - brakeZ;
  EXPECT_LT(took, 6.0);
  EXPECT_GT(distance, 15.f);
  // 80 km/h is 22.2 m/s, and at 1 g that takes 22.2² / (2 * 9.81), about 25 m. The limits leave
  // room for the pedal ramp and for imperfect grip.
  EXPECT_LT(distance, 45.f);
  EXPECT_NEAR(car.transform().position().x, 0.f, 1.f);
}

// The brake button doubles as the reverse pedal, and the gas then acts as the brake until the car
// is slow enough to change back. `direction` is 1 for forward and -1 for reverse.
TEST_F(VehicleTest, VehicleHeldBrakeAtStandstillEngagesReverseAndTheGasThenBrakes) {
  HookedCar& car = MakeCar();
  Run(1.0);
  const float startZ = car.transform().position().z;
  Hold(Buttons(car).brakeButton, true);
  Run(0.2);  // the pedal is still ramping in
  EXPECT_EQ(car.direction, 1);
  // One second of held brake in total, by which time reverse must be engaged.
  Run(0.8);
  EXPECT_EQ(car.direction, -1);
  Run(3.0);
  EXPECT_EQ(car.direction, -1);
  EXPECT_LT(car.forwardSpeed(), -1.f);  // backwards
  EXPECT_LT(car.transform().position().z, startZ - 1.f);
  EXPECT_LE(car.speed, car.maxReverseSpeed + 0.05f);

  // Gas while reversing brakes; once slow with the brake let go, the forward gear returns and drives.
  Hold(Buttons(car).brakeButton, false);
  Hold(Buttons(car).gasButton, true);
  // The result is not checked here, since a timeout leaves `direction` at -1 and the next line
  // fails.
  RunUntil(5.0, [&] { return car.direction == 1; });
  EXPECT_EQ(car.direction, 1);
  // The forward gear may return while the car still creeps backwards, but only at about 1 m/s or
  // less. Engaging it at a higher reverse speed would fail here.
  EXPECT_GT(car.forwardSpeed(), -1.1f);
  Run(2.0);
  EXPECT_GT(car.forwardSpeed(), 2.f);
}

TEST_F(VehicleTest, VehicleReverseSpeedIsCapped) {
  HookedCar& car = MakeCar();
  car.maxReverseSpeed = 20.f;
  Run(1.0);
  Hold(Buttons(car).brakeButton, true);
  float fastest = 0.f;
  // 750 frames of 0.02 s are 15 s, long enough to reach the cap and press against it.
  for (int i = 0; i < 750; ++i) {
    engine.Tick(kFrame);
    fastest = std::max(fastest, car.speed);
  }
  EXPECT_EQ(car.direction, -1);
  EXPECT_LE(fastest, 20.05f);
  // `speed` stays positive in reverse, so the sense of travel has to be read from `direction` or
  // `forwardSpeed()`.
  EXPECT_GT(car.speed, 15.f);
}

// `name` becomes the suffix of the test's name, so it may hold only letters and digits and must
// differ from case to case.
struct SteerCase {
  const char* name;
  bool right;
};

class VehicleSteerTest : public VehicleTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(VehicleSteerTest, SteeringTurnsTheCarTowardsTheHeldSide) {
  HookedCar& car = MakeCar();
  Run(1.0);
  DriveUpTo(car, 40.f);
  // DriveUpTo lets go of the gas when it is done. It is pressed again so that the car keeps its
  // speed through the turn instead of coasting.
  Hold(Buttons(car).gasButton, true);
  const float yaw0 = Yaw(car);
  const float x0 = car.transform().position().x;
  Hold(GetParam().right ? Buttons(car).rightButton : Buttons(car).leftButton, true);
  Run(2.0);
  // The sign lets one set of checks serve both sides: a left turn to -35 degrees becomes -1 * -35
  // = 35, which passes the limit of 30.
  const float sign = GetParam().right ? 1.f : -1.f;  // yaw grows turning right (towards +X)
  EXPECT_GT(sign * (Yaw(car) - yaw0), 30.f);
  EXPECT_GT(sign * (car.transform().position().x - x0), 2.f);
  EXPECT_EQ(car.groundedWheelCount(), 4);  // a firm turn, not a rollover
  // An up.y of 0.95 is a lean of about 18 degrees.
  EXPECT_GT(car.transform().up().y, 0.95f);
}

INSTANTIATE_TEST_SUITE_P(Sides, VehicleSteerTest, ::testing::Values(SteerCase{"Right", true}, SteerCase{"Left", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, VehicleSteersLessAtHighSpeed) {
  HookedCar& car = MakeCar();
  // Sets the limits by hand, so the expected angles do not hang on the defaults: 40 degrees at
  // rest, narrowing to 10 degrees at 100 km/h and beyond.
  car.orgSteerAngle = 40.f;
  car.highspeedsteerAngle = 10.f;
  car.highspeedsteerAngleAtspeed = 100.f;
  Run(1.0);
  Hold(Buttons(car).rightButton, true);
  Run(1.0);
  const float atRest = car.wheels[0].steerAngle;
  EXPECT_NEAR(atRest, 40.f, 0.5f);
  EXPECT_FLOAT_EQ(car.wheels[2].steerAngle, 0.f);  // rear wheels do not steer
  Hold(Buttons(car).rightButton, false);

  DriveUpTo(car, 50.f);
  Hold(Buttons(car).rightButton, true);
  Run(0.5);
  const float midSpeedAngle = car.wheels[0].steerAngle;
  // Speed and wheel angle are taken on the same frame, because the angle is compared below with
  // what SteerAngleAt gives for this speed.
  const float midSpeed = car.speed;
  Hold(Buttons(car).rightButton, false);
  // Lets the wheels straighten before the car speeds up again, so the next reading starts from no
  // steering.
  Run(1.0);

  DriveUpTo(car, 130.f);
  // The gas goes down again so that the speed stays above 100 km/h, where the limit has reached
  // its lowest value, while the steering ramps in.
  Hold(Buttons(car).gasButton, true);
  Hold(Buttons(car).rightButton, true);
  Run(0.3);
  EXPECT_GT(car.speed, 100.f);
  // `steerAngle` is the current limit and must be nearly exact. The wheel's own angle gets a wider
  // tolerance on the next line.
  EXPECT_NEAR(car.steerAngle, 10.f, 0.01f);
  EXPECT_NEAR(car.wheels[0].steerAngle, 10.f, 0.5f);
  // Between the two: the blend at the speed it was driving.
  EXPECT_LT(midSpeedAngle, atRest - 5.f);
  // With `atRest` near 40, the two checks leave a window from 12 to about 35 degrees, so neither
  // the low-speed nor the high-speed angle can pass as the middle one.
  EXPECT_GT(midSpeedAngle, 12.f);
  EXPECT_NEAR(midSpeedAngle, car.SteerAngleAt(midSpeed), 2.f);
}

TEST_F(VehicleTest, VehicleCoastsDownByDragWithNoInput) {
  HookedCar& car = MakeCar();
  Run(1.0);
  DriveUpTo(car, 60.f);
  // DriveUpTo released the gas after its last tick and no frame has run since, so the body still
  // has the drag from driving. Any Run before this line would break the check.
  EXPECT_FLOAT_EQ(car.rigid()->drag, car.drivingDrag);  // while the gas was held
  Run(0.3);  // the pedal ramps out
  const float v0 = car.speed;
  Run(1.0);
  EXPECT_FLOAT_EQ(car.rigid()->drag, car.coastingDrag);
  EXPECT_LT(car.speed, 0.7f * v0);  // drag 0.65/s takes off about half in a second
  // The two limits bracket e^-0.65, about 0.52. A car that hardly slows fails the upper one, and a
  // car that brakes by itself fails the lower one.
  EXPECT_GT(car.speed, 0.35f * v0);
  EXPECT_GT(car.forwardSpeed(), 0.f);
  Run(6.0);
  // Seven seconds of this drag alone take 60 km/h down to about 0.6, so 3 leaves a good margin.
  EXPECT_LT(car.speed, 3.f);
  // Rolling nearly to a stop must not engage reverse; only a held brake does that.
  EXPECT_EQ(car.direction, 1);
}

TEST_F(VehicleTest, VehicleWithoutControlDoesNotDrive) {
  HookedCar& car = MakeCar();
  Run(1.0);
  car.canControl = false;
  const glm::vec3 p0 = car.transform().position();
  Hold(Buttons(car).gasButton, true);
  Run(3.0);
  // The button is still pressed, but without control the car reads its pedal as released.
  EXPECT_FLOAT_EQ(car.throttleInput, 0.f);
  EXPECT_LT(car.speed, 0.5f);
  EXPECT_LT(glm::length(car.transform().position() - p0), 0.1f);
  // Control given back: the same held button drives.
  car.canControl = true;
  Run(2.0);
  EXPECT_GT(car.speed, 10.f);
}

TEST_F(VehicleTest, VehicleScriptedInputsDriveWithoutButtons) {
  GameObject& go = engine.CreateObject("Traffic");
  go.transform().SetPosition({0.f, 0.7f, 0.f});
  go.AddComponent<Rigidbody>().mass = 1400.f;
  go.AddComponent<BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
  VehicleController& car = go.AddComponent<VehicleController>();
  car.SetStandardWheels();
  Run(1.0);
  // Set once and never repeated, so the inputs must stay in force from frame to frame until they
  // are cleared.
  car.SetInputs(1.f, 0.f, 0.f);
  Run(3.0);
  EXPECT_GT(car.speed, 30.f);
  car.ClearInputs();  // not the player's car and no panel: nothing holds the pedals now
  Run(0.5);
  EXPECT_FLOAT_EQ(car.throttleInput, 0.f);
}

// ------------------------------------------------------------------ engine start

TEST_F(VehicleTest, VehicleDelayedStartRunsTheEngineAfterOneSecond) {
  HookedCar& car = MakeCar();
  // Must be set before the first tick; the engine then stays off until something starts it.
  car.runEngineAtAwake = false;
  Run(1.0);
  EXPECT_FALSE(car.engineRunning);
  Hold(Buttons(car).gasButton, true);
  Run(1.0);
  EXPECT_LT(car.speed, 0.5f);  // no engine, no drive
  EXPECT_FLOAT_EQ(car.engineRPM, 0.f);

  car.StartEngine();
  car.StartEngine();  // asking again while it starts changes nothing
  // The start hook runs inside the call itself, so the count is right before a frame has passed.
  EXPECT_EQ(car.starts, 1);
  EXPECT_TRUE(car.isEngineStarting());
  // The 0.9 s here and the 0.2 s below put the end of the start between 0.9 and 1.1 s.
  Run(0.9);
  EXPECT_FALSE(car.engineRunning);
  EXPECT_LT(car.speed, 0.5f);
  Run(0.2);
  EXPECT_TRUE(car.engineRunning);
  car.StartEngine();  // already running
  EXPECT_EQ(car.starts, 1);
  // The gas has been held since before the start, so the car drives off without a new press.
  Run(2.0);
  EXPECT_FLOAT_EQ(car.fuelInput, 1.f);
  EXPECT_GT(car.speed, 10.f);
}

TEST_F(VehicleTest, VehicleDelayedStartNeedsControlAtTheMomentItCompletes) {
  HookedCar& car = MakeCar();
  car.runEngineAtAwake = false;
  Run(0.1);
  // Passing false asks for the delayed start, as the call without an argument does; true starts
  // the engine at once.
  car.StartEngine(false);
  Run(0.5);
  car.canControl = false;
  // Together with the 0.5 s before, this passes the 1 s mark while the car has no control. The
  // start must then end for good and not wait for control to come back.
  Run(0.7);
  EXPECT_FALSE(car.engineRunning);
  EXPECT_FALSE(car.isEngineStarting());
  car.canControl = true;
  Run(1.5);
  EXPECT_FALSE(car.engineRunning);  // the chance has passed; a new start is needed
}

TEST_F(VehicleTest, VehicleInstantStartAndKill) {
  HookedCar& car = MakeCar();
  car.runEngineAtAwake = false;
  Run(1.0);
  car.StartEngine(true);
  EXPECT_TRUE(car.engineRunning);
  EXPECT_FLOAT_EQ(car.fuelInput, 1.f);
  EXPECT_EQ(car.starts, 0);  // no start sequence
  Hold(Buttons(car).gasButton, true);
  Run(2.0);
  EXPECT_GT(car.speed, 10.f);
  car.KillEngine();
  EXPECT_FALSE(car.engineRunning);
  EXPECT_FLOAT_EQ(car.fuelInput, 0.f);
  const float before = car.speed;
  Run(2.0);
  EXPECT_LT(car.speed, before);  // the held gas no longer pushes
  // The pedal and the engine are separate: stopping the engine cuts `fuelInput`, while
  // `throttleInput` goes on following the held button.
  EXPECT_FLOAT_EQ(car.throttleInput, 1.f);
}

// ------------------------------------------------------------------ damage and repair

class VehicleDamageTest : public VehicleTest {
 protected:
  // A wall across the road 30 m ahead of the car's nose.
  GameObject& Wall(int layer = 0) {
    GameObject& wall = engine.CreateObject("Wall");
    wall.layer = layer;
    // The box is 2 m high and centred at y = 1, so it stands on the road. At 20 m wide, the car
    // cannot miss it by drifting a little sideways.
    wall.transform().SetPosition({0.f, 1.f, 32.f + 2.1f});
    wall.AddComponent<BoxCollider>(glm::vec3(20.f, 2.f, 1.f));
    return wall;
  }
  // Drives into the wall at about `kmh` and lets go after the contact. The nose touches the wall's
  // face (z = 33.6) when the car's origin is at z = 31.5.
  void Crash(HookedCar& car, float kmh) {
    // The limit sets the crash speed: with the gas held, the car levels off near `kmh` before it
    // gets to the wall. The car keeps this limit after the call.
    car.maxspeed = kmh;
    Hold(Buttons(car).gasButton, true);
    float furthest = 0.f;
    RunUntil(30.0, [&] {
      // Keeps the furthest point because the car may bounce back. The threshold is 5 cm short of
      // contact, so it is met even if the car stops a little before 31.5.
      furthest = std::max(furthest, car.transform().position().z);
      return furthest > 31.45f;
    });
    // The gas stays down a little longer, since the threshold comes just before the contact and
    // the car still has to cover those last centimetres.
    Run(0.3);
    Hold(Buttons(car).gasButton, false);
    Run(1.0);
    ASSERT_GT(furthest, 31.45f) << "never reached the wall";
  }
};

struct HitCase {
  const char* name;
  float kmh;
  int wallLayer;
  bool dents;
};

class VehicleHitTest : public VehicleDamageTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(VehicleHitTest, OnlyHardHitsOnDamagingLayersDentTheBody) {
  const HitCase& hc = GetParam();
  HookedCar& car = MakeCar();
  car.useDamage = true;
  // Clears bit 5 and leaves the other bits set, so only a wall on layer 5 is ignored.
  car.damageLayerMask = ~(1 << 5);  // layer 5 does not dent
  Wall(hc.wallLayer);
  Run(1.0);
  EXPECT_FALSE(car.isDamaged());
  Crash(car, hc.kmh);
  EXPECT_EQ(car.isDamaged(), hc.dents);
  // Holds for every case, including those without a dent.
  EXPECT_LE(car.deformation(), car.maximumDamage + 1e-5f);
}

// 50 km/h is about 13.9 m/s and 8 km/h about 2.2 m/s. The last case repeats the hard speed on
// layer 5, so only the layer can explain the missing dent.
INSTANTIATE_TEST_SUITE_P(Hits, VehicleHitTest,
                         ::testing::Values(HitCase{"Hard", 50.f, 0, true}, HitCase{"Bump", 8.f, 0, false},
                                           HitCase{"HardOnIgnoredLayer", 50.f, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// `useDamage` is left at its default, which must be off. The crash has the same speed as the hard
// hit that does dent a car with damage turned on.
TEST_F(VehicleDamageTest, VehicleIgnoresHitsWhileDamageIsOff) {
  HookedCar& car = MakeCar();
  Wall();
  Run(1.0);
  Crash(car, 50.f);
  EXPECT_FALSE(car.isDamaged());
}

TEST_F(VehicleDamageTest, VehicleRepairsGraduallyAndReachesTheEndOnce) {
  HookedCar& car = MakeCar();
  car.useDamage = true;
  Wall();
  Run(1.0);
  Crash(car, 60.f);
  const float dent = car.deformation();
  // The next step repairs for one frame and expects some damage to remain. At about 0.25 m/s that
  // frame removes 0.005 m, so a dent of over 0.05 m cannot vanish in it.
  ASSERT_GT(dent, 0.05f);

  car.repairNow = true;
  Run(kFrame);
  EXPECT_LT(car.deformation(), dent);
  EXPECT_GT(car.deformation(), 0.f);  // not all at once
  EXPECT_EQ(car.repairsFinished, 0);
  const double took = RunUntil(10.0, [&] { return car.repairsFinished > 0; });
  // The time follows from the depth: at 0.25 m/s a dent of 0.3 m takes 1.2 s. The tolerance covers
  // the frame that already ran.
  EXPECT_NEAR(took, dent / car.repairSpeed, 0.1);
  EXPECT_FLOAT_EQ(car.deformation(), 0.f);
  EXPECT_FALSE(car.repairNow);  // the default end clears the request
  // A further second with nothing left to repair shows that the end is not reported again.
  Run(1.0);
  EXPECT_EQ(car.repairsFinished, 1);
}

TEST_F(VehicleDamageTest, VehicleRepairEndFiresOnceEvenWhileTheRequestStays) {
  HookedCar& car = MakeCar();
  car.useDamage = true;
  car.clearRepairFlag = false;
  Wall();
  Run(1.0);
  Crash(car, 60.f);
  ASSERT_TRUE(car.isDamaged());
  car.repairNow = true;
  // At about 0.25 m/s even the deepest default dent of 0.5 m is gone in 2 s. In the remaining time
  // the request is still set, and the end must not fire again.
  Run(5.0);
  EXPECT_EQ(car.repairsFinished, 1);
  EXPECT_TRUE(car.repairNow);
  // A new request on a whole body ends at once, again once.
  car.repairNow = false;
  // One frame with the request down lets the car see it drop; the next rise then counts as a new
  // request.
  Run(kFrame);
  car.repairNow = true;
  Run(1.0);
  EXPECT_EQ(car.repairsFinished, 2);
}

TEST_F(VehicleTest, VehicleDentsWhereTheHitWasAndNoDeeperThanMaximumDamage) {
  HookedCar& car = MakeCar();
  car.useDamage = true;
  car.maximumDamage = 0.3f;
  Run(0.1);
  // No deformable mesh is given, so the car must have laid out points of its own during the frames
  // just run. There must be enough of them for the nose and the tail to dent apart.
  ASSERT_GT(car.deformationPointCount(), 50u);
  DentAt(car, {0.f, 0.f, 2.1f}, {0.f, 0.f, -1.f}, 10.f);  // the nose, 10 m/s: 0.2 m
  EXPECT_NEAR(car.deformation(), 0.2f, 1e-4f);
  // At 0.02 m per m/s this hit alone would give 0.8 m; the cap holds the total at 0.3.
  DentAt(car, {0.f, 0.f, 2.1f}, {0.f, 0.f, -1.f}, 40.f);  // the same place again, much harder
  EXPECT_NEAR(car.deformation(), 0.3f, 1e-4f);
  // The tail was nowhere near: a small hit there is the only dent it gets.
  DentAt(car, {0.f, 0.f, -2.1f}, {0.f, 0.f, 1.f}, 5.f);
  // `deformation()` reports the deepest dent and not a sum, so the tail's 0.1 m does not show.
  EXPECT_NEAR(car.deformation(), 0.3f, 1e-4f);
  car.repairNow = true;
  Run(0.5);  // 0.125 m of repair: the tail's 0.1 m dent is gone, the nose is still dented
  // The repair works on all dents at the same time; were they repaired in turn, the nose would not
  // be down to 0.175 m yet.
  EXPECT_NEAR(car.deformation(), 0.3f - 0.125f, 0.01f);
  EXPECT_EQ(car.repairsFinished, 0);
}

TEST_F(VehicleTest, VehicleMeshIsDentedAtTheHitAndRestoredByTheRepair) {
  HookedCar& car = MakeCar();
  GameObject& body = engine.CreateObject("Body", &car.gameObject());
  MeshRenderer& r = body.AddComponent<MeshRenderer>();
  MeshBuilder b("CarBody");
  b.AddBox({0.f, 0.f, 0.f}, {1.8f, 0.9f, 4.2f});
  r.mesh = b.Build();
  // Holds on to the original mesh, so the test can compare shapes and later check that this very
  // object is shown again.
  const std::shared_ptr<const Mesh> whole = r.mesh;
  // Added before the first tick, so the car takes its deformation points from this mesh; the count
  // below then equals the number of vertices.
  car.deformableMeshes.push_back(&body);
  car.useDamage = true;
  car.repairSpeed = 1.f;
  Run(0.2);
  ASSERT_EQ(car.deformationPointCount(), whole->vertices.size());

  // The nose of a low-poly box has no vertex near its middle: the nearest corners take the dent.
  DentAt(car, {0.f, 0.f, 2.1f}, {0.f, 0.f, -1.f}, 15.f);
  // The hit only changes the points. The visible mesh is replaced on a later frame, so one has to
  // run before looking at it.
  Run(kFrame);
  // The dented shape is a new mesh. The original must stay unchanged, as the repair goes back to
  // it and other objects could share it.
  ASSERT_NE(r.mesh, whole);
  ASSERT_EQ(r.mesh->vertices.size(), whole->vertices.size());
  int pushed = 0;
  for (std::size_t i = 0; i < whole->vertices.size(); ++i) {
    const glm::vec3 before = whole->vertices[i].position;
    const glm::vec3 after = r.mesh->vertices[i].position;
    if (before.z < 0.f) EXPECT_EQ(after, before);  // the rear half is untouched
    if (after.z < before.z - 0.05f) ++pushed;
    EXPECT_LE(before.z - after.z, car.maximumDamage + 1e-4f);
    EXPECT_NEAR(glm::length(r.mesh->vertices[i].normal), 1.f, 1e-4f);
  }
  EXPECT_GT(pushed, 0);
  // The front of the bounds moves back only if no vertex is left on the old front plane and the
  // bounds are worked out again for the new mesh.
  EXPECT_LT(r.mesh->bounds.max.z, whole->bounds.max.z);

  car.repairNow = true;
  // At 1 m/s, a dent no deeper than the default limit of 0.5 m is gone within half a second, well
  // inside the 1 s limit.
  RunUntil(1.0, [&] { return !car.repairNow; });
  EXPECT_EQ(car.repairsFinished, 1);
  Run(0.2);  // the next refresh of the shown mesh
  // Compares pointers, so an equal copy of the original would not pass.
  EXPECT_EQ(r.mesh, whole);
}

TEST_F(VehicleTest, VehicleMakesItsSoundsUnderAllAudioSources) {
  HookedCar& car = MakeCar();
  car.runEngineAtAwake = false;
  // The sound sources exist as soon as the component has been added, before any frame has run.
  ASSERT_TRUE(car.allAudioSources);
  EXPECT_EQ(car.allAudioSources->name, "All Audio Sources");
  EXPECT_EQ(car.allAudioSources->parent(), &car.gameObject());
  ASSERT_TRUE(car.engineSound && car.engineStartSound && car.crashSound);
  Run(1.0);
  EXPECT_FALSE(car.engineSound->isPlaying());
  car.StartEngine();
  EXPECT_TRUE(car.engineStartSound->isPlaying());
  Run(1.2);
  EXPECT_TRUE(car.engineSound->isPlaying());
  // Taken at idle after the start has ended, as the base for the pitch rise under gas.
  const float idlePitch = car.engineSound->pitch;
  Hold(Buttons(car).gasButton, true);
  Run(1.0);
  EXPECT_GT(car.engineSound->pitch, idlePitch + 0.2f);
  car.KillEngine();
  // The running sound follows the engine on the next frame, not inside KillEngine.
  Run(kFrame);
  EXPECT_FALSE(car.engineSound->isPlaying());
}

// Each tyre hisses while its wheel rolls on the ground and is quiet at a standstill; the car never
// touches a tyre's volume, so whoever silenced one finds it silent still.
TEST_F(VehicleTest, TyresSoundWhileTheyRoll) {
  HookedCar& car = MakeCar();
  Run(1.5);
  ASSERT_EQ(car.wheels.size(), 4u);
  for (const eng::VehicleWheel& w : car.wheels) {
    ASSERT_TRUE(w.audio) << w.name;
    EXPECT_EQ(w.audio->gameObject().parent(), car.allAudioSources.get());
    EXPECT_FALSE(w.audio->isPlaying()) << w.name << " at a standstill";
  }
  // A volume of 0 does not stop the sound: the loop below still expects this tyre to play, and the
  // last line expects the volume to be untouched.
  car.wheels[0].audio->volume = 0.f;
  Hold(Buttons(car).gasButton, true);
  Run(2.0);
  for (const eng::VehicleWheel& w : car.wheels) EXPECT_TRUE(w.audio->isPlaying()) << w.name << " rolling";
  EXPECT_EQ(car.wheels[0].audio->volume, 0.f);
}

// ------------------------------------------------------------------ recovery and road

TEST_F(VehicleTest, VehicleOnItsRoofIsResetAfterTheOverturnDelay) {
  HookedCar& car = MakeCar({0.f, 1.f, 0.f}, glm::angleAxis(glm::radians(180.f), glm::vec3(0.f, 0.f, 1.f)));
  // No reset after 2.5 s but one after 4 s, so the delay lies between the two, the short drop onto
  // the roof included.
  Run(2.5);
  EXPECT_TRUE(car.IsOverturned());
  EXPECT_EQ(car.resets, 0);
  Run(1.5);
  EXPECT_EQ(car.resets, 1);
  EXPECT_FLOAT_EQ(car.resetTime, 0.f);
  Run(2.0);  // the default reset put it back on its wheels
  EXPECT_FALSE(car.IsOverturned());
  EXPECT_GT(car.transform().up().y, 0.95f);
  EXPECT_EQ(car.groundedWheelCount(), 4);
}

TEST_F(VehicleTest, VehicleStuckAgainstAWallWithGasIsResetAfterTheStuckDelay) {
  GameObject& wall = engine.CreateObject("Wall");
  // The wall's near face is at z = 2.15 and the nose at 2.1, which leaves a gap of 5 cm: too short
  // to gather speed, yet not touching at the start.
  wall.transform().SetPosition({0.f, 1.f, 2.1f + 0.55f});
  wall.AddComponent<BoxCollider>(glm::vec3(20.f, 2.f, 1.f));
  HookedCar& car = MakeCar();
  // The default reset could move the car away from the wall; here it is counted and the car stays
  // where it was.
  car.keepResetsInPlace = true;
  Run(1.0);
  Hold(Buttons(car).gasButton, true);
  // Pressed against the wall it stops dead; from then on the stuck time counts.
  RunUntil(5.0, [&] { return car.resetTime > 0.5f; });
  ASSERT_GT(car.resetTime, 0.5f);
  // Counting starts from a `resetTime` just over 0.5 s, so this reaches about 4.5 s and the Run
  // below about 5.5 s. The reset must come in between.
  Run(4.0);
  EXPECT_EQ(car.resets, 0);
  EXPECT_LT(car.speed, 0.3f);
  Run(1.0);
  EXPECT_EQ(car.resets, 1);
}

TEST_F(VehicleTest, VehicleWrongWayFollowsTheRoadDirectionInForwardGears) {
  // Half a turn about the vertical axis makes the car face -Z, against the road direction given
  // below.
  HookedCar& car = MakeCar({0.f, 0.7f, 0.f}, glm::angleAxis(glm::radians(180.f), glm::vec3(0.f, 1.f, 0.f)));
  Run(0.5);
  EXPECT_FALSE(car.inWrongWay);  // no road direction given: left alone
  car.roadDirection = {0.f, 0.f, 1.f};
  Run(kFrame);
  EXPECT_TRUE(car.inWrongWay);
  car.direction = -1;  // backing up against the road is fine
  car.canControl = false;  // keep the gearbox from changing it back
  Run(kFrame);
  EXPECT_FALSE(car.inWrongWay);
  car.direction = 1;
  // The road now points along -Z, the way the car faces, so forward gear is right again.
  car.roadDirection = {0.f, 0.f, -1.f};
  Run(kFrame);
  EXPECT_FALSE(car.inWrongWay);
}

// Either beam alone must light the lamp, and it goes out only when both are off. The lamp follows
// one frame after a flag changes.
TEST_F(VehicleTest, VehicleHeadLightsFollowTheBeams) {
  HookedCar& car = MakeCar();
  GameObject& lamp = engine.CreateObject("HeadLight");
  lamp.SetActive(false);
  car.headLights.push_back(&lamp);
  Run(kFrame);
  EXPECT_FALSE(lamp.activeSelf());
  car.lowBeamHeadLightsOn = true;
  Run(kFrame);
  EXPECT_TRUE(lamp.activeSelf());
  car.lowBeamHeadLightsOn = false;
  car.highBeamHeadLightsOn = true;
  Run(kFrame);
  EXPECT_TRUE(lamp.activeSelf());
  car.highBeamHeadLightsOn = false;
  Run(kFrame);
  EXPECT_FALSE(lamp.activeSelf());
}

// ------------------------------------------------------------------ bad set-ups

TEST_F(VehicleTest, VehicleBadSetupsAreLoggedAndSafe) {
  // Created before the faulty cars so that it catches their errors from the start.
  LogCapture log;
  GameObject& bare = engine.CreateObject("NoBody");
  // This object has neither a body nor wheels, and the first two messages below come from it; the
  // other car has both.
  VehicleController& noBody = bare.AddComponent<VehicleController>();
  noBody.SetInputs(1.f, 0.f, 0.f);

  GameObject& go = engine.CreateObject("BadCar");
  go.transform().SetPosition({5.f, 0.7f, 0.f});
  go.AddComponent<Rigidbody>().mass = 1400.f;
  go.AddComponent<BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
  VehicleController& bad = go.AddComponent<VehicleController>();
  bad.SetStandardWheels();
  bad.gearRatios = {2.f, 0.f};
  bad.wheels[1].radius = -1.f;
  bad.SetInputs(std::nanf(""), 0.f, 0.f);
  Run(1.0);
  EXPECT_TRUE(log.contains(LogLevel::Error, "needs a Rigidbody"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "has no wheels"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "gear ratios must be positive"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "bad radius or suspension"));
  EXPECT_FLOAT_EQ(noBody.speed, 0.f);
  // One bad ratio replaces the whole table with the defaults, not just the bad entry.
  EXPECT_EQ(bad.gearRatios, VehicleController().gearRatios);
  EXPECT_GT(bad.wheels[1].radius, 0.f);
  EXPECT_EQ(bad.groundedWheelCount(), 4);
  EXPECT_FLOAT_EQ(bad.throttleInput, 0.f);  // a NaN pedal reads as released
  bad.SetInputs(1.f, 0.f, 0.f);
  Run(2.0);
  // After the repairs to its set-up the same car must drive normally, so a bad value does not
  // leave it disabled.
  EXPECT_GT(bad.speed, 10.f);
}

// ------------------------------------------------------------------ scene manager, buttons, camera

TEST_F(VehicleTest, VehicleSceneManagerGivesThePlayerCarTheButtons) {
  GameObject& m = engine.CreateObject("VehicleSceneManager");
  VehicleSceneManager& manager = m.AddComponent<VehicleSceneManager>();
  DriveButtons& panel = MakeButtons();
  HookedCar& car = MakeCar({0.f, 0.7f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f), false);
  car.runEngineAtAwake = false;
  Run(1.0);
  EXPECT_EQ(manager.driveButtons.get(), &panel);  // found at Start
  EXPECT_EQ(VehicleSceneManager::Instance(), &manager);

  // Stays pressed through the rest of the test, so each change in the car's behaviour comes from
  // registering it or taking it away.
  panel.gasButton->pressing = true;
  Run(1.0);
  EXPECT_LT(car.speed, 0.5f);  // not registered: the panel is not this car's

  // The second argument gives control and the third sets the engine. Both take effect inside the
  // call, since no frame runs before the checks.
  manager.RegisterPlayer(&car, true, true);
  EXPECT_TRUE(car.isPlayerVehicle());
  EXPECT_TRUE(car.engineRunning);
  EXPECT_EQ(manager.activePlayerVehicle.get(), &car);
  Run(2.0);
  EXPECT_GT(car.speed, 10.f);

  manager.DeRegisterPlayer();
  EXPECT_FALSE(car.isPlayerVehicle());
  EXPECT_FALSE(car.canControl);
  EXPECT_TRUE(car.engineRunning);  // left as it was
  EXPECT_FALSE(manager.activePlayerVehicle);
  Run(0.5);
  EXPECT_FLOAT_EQ(car.throttleInput, 0.f);

  // Passing false for the engine stops one that was running, whereas taking the player away left
  // it on.
  manager.RegisterPlayer(&car, true, false);
  EXPECT_FALSE(car.engineRunning);

  LogCapture log;
  manager.RegisterPlayer(nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "RegisterPlayer needs a vehicle"));
  // The rejected call must leave the current player in place, not clear it.
  EXPECT_EQ(manager.activePlayerVehicle.get(), &car);
}

TEST_F(VehicleTest, VehicleKeysHoldTheSameButtonsAsFingers) {
  TouchControls& controls = engine.system<TouchControls>();
  HookedCar& car = MakeCar();
  Run(1.0);
  // The variable `controls` shares its name with the namespace. This compiles because C++ ignores
  // variables when it looks up a name before `::`.
  controls.Press(controls::kGas, InputSource::Keyboard);
  Run(kFrame);
  EXPECT_TRUE(Buttons(car).gasPressed());
  Run(2.0);
  EXPECT_GT(car.speed, 10.f);
  controls.Release(controls::kGas, InputSource::Keyboard);
  Run(kFrame);
  EXPECT_FALSE(Buttons(car).gasPressed());
}

TEST_F(VehicleTest, VehicleDriveButtonRampsAndLetsGoWhenHiddenOrNotInteractable) {
  DriveButtons& panel = MakeButtons();
  DriveButton& gas = *panel.gasButton;
  gas.sensitivity = 2.f;
  gas.gravity = 4.f;
  PointerEventData e;
  gas.OnPointerDown(e);
  EXPECT_TRUE(gas.pressing);
  Run(0.24);
  // At 2 per second, 12 frames of 0.04 give 0.48. The tolerance is about half a frame's step, so
  // being one frame early or late fails.
  EXPECT_NEAR(gas.input, 0.48f, 0.021f);
  Run(0.5);
  // 0.74 s at this rate would reach 1.48, so the value must stop at 1.
  EXPECT_FLOAT_EQ(gas.input, 1.f);
  gas.OnPointerUp(e);
  Run(0.1);
  // Letting go uses `gravity`: 0.1 s at 4 per second takes 0.4 off, which leaves 0.6.
  EXPECT_NEAR(gas.input, 0.6f, 0.041f);

  gas.OnPointerDown(e);
  gas.gameObject().SetActive(false);
  // Hiding lets go inside the SetActive call, with no frame in between. Otherwise a finger lifted
  // while the button is hidden could leave the pedal down.
  EXPECT_FALSE(gas.pressing);
  EXPECT_FLOAT_EQ(gas.input, 0.f);
  gas.gameObject().SetActive(true);

  Button& button = panel.brakeButton->gameObject().AddComponent<Button>();
  panel.brakeButton->pressing = true;
  Run(0.2);
  EXPECT_GT(panel.brakeButton->input, 0.f);
  button.interactable = false;
  // A button that stops being interactable is only noticed on the next frame, unlike one that is
  // hidden.
  Run(kFrame);
  EXPECT_FALSE(panel.brakeButton->pressing);
  EXPECT_FLOAT_EQ(panel.brakeButton->input, 0.f);

  panel.leftButton->pressing = true;
  panel.ReleaseAll();
  EXPECT_FALSE(panel.leftPressed());
}

TEST_F(VehicleTest, VehicleCameraChasesBehindOrSitsInTheCockpit) {
  GameObject& m = engine.CreateObject("VehicleSceneManager");
  VehicleSceneManager& manager = m.AddComponent<VehicleSceneManager>();
  GameObject& rig = engine.CreateObject("CarCamera");
  VehicleCamera& cam = rig.AddComponent<VehicleCamera>();
  GameObject& driver = engine.CreateObject("Driver");
  cam.hiddenInCockpit = &driver;
  manager.SetActivePlayerCamera(&cam);
  HookedCar& car = MakeCar();
  manager.RegisterPlayer(&car, true);
  // Registering the player also hands the car to the active camera, which therefore has to be set
  // before this point.
  EXPECT_EQ(cam.playerCar.get(), &car);
  Run(1.0);
  DriveUpTo(car, 60.f);
  Hold(Buttons(car).gasButton, true);
  Hold(Buttons(car).leftButton, true);
  Run(1.5);

  const glm::vec3 carPos = car.transform().position();
  const glm::vec3 behind = rig.transform().position() - carPos;
  // Height is dropped, so the distance is measured along the ground and the camera's height is
  // checked separately.
  const glm::vec3 flat(behind.x, 0.f, behind.z);
  // With the flat distance at `tpsDistance`, a projection beyond half of it keeps the camera
  // within 60 degrees of straight behind, which leaves room for its lag in the turn.
  EXPECT_LT(glm::dot(flat, car.transform().forward()), -0.5f * cam.tpsDistance);  // behind, lagging the turn
  EXPECT_NEAR(glm::length(flat), cam.tpsDistance, 0.1f);
  EXPECT_GT(behind.y, 0.5f);
  EXPECT_GT(glm::dot(rig.transform().forward(), glm::normalize(carPos - rig.transform().position())), 0.9f);
  EXPECT_TRUE(driver.activeSelf());

  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, VehicleCameraMode::FPS);
  EXPECT_FALSE(driver.activeSelf());
  // The mode and the driver's visibility change at once, but the camera moves to its new place
  // only on a frame.
  Run(kFrame);
  EXPECT_LT(glm::length(rig.transform().position() - car.transform().TransformPoint(cam.fpsOffset)), 1e-3f);
  // A dot product of 0.999 allows under 3 degrees between the two directions, much stricter than
  // in the chase view, since the cockpit view must not lag.
  EXPECT_GT(glm::dot(rig.transform().forward(), car.transform().forward()), 0.999f);

  cam.ChangeCamera();
  EXPECT_EQ(cam.cameraMode, VehicleCameraMode::TPS);
  EXPECT_TRUE(driver.activeSelf());
}

// The fields are looked up by string, so renaming a member without keeping its registered name
// breaks the lookup at run time and not at compile time.
TEST_F(VehicleTest, VehicleFieldsAreRegisteredUnderTheirNames) {
  const TypeInfo& t = TypeInfo::Of<VehicleController>();
  for (const char* name : {"speed", "engineRPM", "direction", "inWrongWay", "isGrounded", "canControl",
                           "engineRunning", "fuelInput", "throttleInput", "brakeInput", "steerInput",
                           "handbrakeInput", "useDamage", "maximumDamage", "minimumCollisionForce", "repairNow",
                           "resetTime", "autoReset", "maxspeed", "brakeTorque", "steerAngle", "orgSteerAngle",
                           "highspeedsteerAngle", "highspeedsteerAngleAtspeed", "lowBeamHeadLightsOn"}) {
    EXPECT_NE(t.field(name), nullptr) << name;
  }
  HookedCar& car = MakeCar();
  const FieldInfo* f = t.field("maximumDamage");
  ASSERT_NE(f, nullptr);
  // Read through the registered getter on an untouched car, so this checks the default value as
  // well as the link from name to member.
  EXPECT_EQ(AsFloat(f->get(&car)), 0.5f);
  EXPECT_EQ(AsFloat(t.field("minimumCollisionForce")->get(&car)), 5.f);
  EXPECT_NE(TypeInfo::Of<DriveButton>().field("pressing"), nullptr);
  EXPECT_NE(TypeInfo::Of<VehicleSceneManager>().field("activePlayerCamera"), nullptr);
}

}  // namespace
