// The player car's consumption model on the real vehicle simulation: fuel, engine oil and coolant,
// the odometer, the warnings, the wrong-way watch, the acceleration aid, recovery, hits and the end of
// a repair, and the stops the car manager uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "animals/BasicCheractor.h"
#include "foundation/PrefKeys.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/DriveButtons.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {

using eng::GameObject;

// Steps a real engine with a CarController on a generated road and checks what the car writes to
// the gauges, the settings store, the shared managers and its own body. The fixture builds the
// store, road, managers and one car before each test. A test then either ticks the engine and
// looks at the outcome, or sets the car's public fields and calls a single method for an exact
// figure. The car reads the stored fluids and miles in its first tick, so a test that sets those
// fields calls Frame() first, or sets the values the store already holds.
constexpr double kStep = 0.02;  // one frame = one physics step unless a test says otherwise
// Lies 60 m down the road from where the cars are built, so AtRespawn() cannot hold before the car
// has been moved there.
const glm::vec3 kRespawn{60.f, 0.5f, 0.f};

// Forward is +Z at zero degrees, so 90 faces +X along the road and 270 faces -X against it.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.f, 1.f, 0.f)); }

class CarConsumptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store must be attached and filled before the first tick, because that is when the car
    // reads its fluids and miles.
    engine.SetSettings(store.get());
    store->SetFloat(PrefKeys::carFuel.key, 30.f);
    store->SetFloat(PrefKeys::carEngineOil.key, 50.f);
    store->SetFloat(PrefKeys::carCoolent.key, 40.f);
    store->SetFloat(PrefKeys::carMiles.key, 0.f);
    BuildGround();

    // The managers the car talks to. The level controller and the car manager are only data here:
    // their own start-up is not what these tests are about.
    GameObject& managers = engine.CreateObject("Managers");
    ui = &managers.CreateChild("UIManager").AddComponent<UIManager>();
    ui->milesText = &managers.CreateChild("MilesText").AddComponent<eng::Text>();
    ui->MPHMeter = &managers.CreateChild("MPHMeter").AddComponent<eng::Text>();
    GameObject& warning = managers.CreateChild("LubricantTextPopUp");
    warningText = &warning.AddComponent<eng::Text>();
    // Starts hidden, so finding it active later proves that the car raised a warning.
    warning.SetActive(false);
    ui->lubricantTextPopUp = &warning;
    ui->gasolineFillBar = &managers.CreateChild("GasBar").AddComponent<eng::Image>();
    ui->engineOilFillBar = &managers.CreateChild("OilBar").AddComponent<eng::Image>();
    ui->waterFillBar = &managers.CreateChild("WaterBar").AddComponent<eng::Image>();
    level = &managers.CreateChild("LevelManager").AddComponent<LevelManager>();
    level->SetEnabled(false);
    cars = &managers.CreateChild("CarManager").AddComponent<CarManager>();
    cars->SetEnabled(false);
    cars->car_Positioning_Holder = &engine.CreateObject("car_Positioning_Holder");
    cars->car_Positioning_Holder->transform().SetPosition(kRespawn);
    auto& refs = managers.CreateChild("ReferenceManager").AddComponent<ReferenceManager>();
    GameObject& player = engine.CreateObject("FpsPlayer");
    // Beyond the road's edge at z = -20, clear of the car. The controller is disabled and serves
    // here as the holder of the player's hitPoints.
    player.transform().SetPosition({0.f, 1.f, -30.f});
    fps = &player.AddComponent<eng::FirstPersonController>();
    fps->SetEnabled(false);
    refs.FpsPlayer = &player;

    car = &MakeCar({0.f, 0.7f, 0.f}, Yaw(90.f));
    cars->playerCar = car;
  }

  // A 40 m wide, 4 km long flat road along +X, top at y = 0.
  void BuildGround() {
    std::vector<glm::vec3> v;
    std::vector<std::uint32_t> idx;
    // The bound is inclusive: 400 strips need 401 pairs of points, from x = -2000 to x = 2000.
    for (int k = 0; k <= 400; ++k) {
      const float x = -2000.f + 10.f * static_cast<float>(k);
      v.push_back({x, 0.f, 20.f});
      v.push_back({x, 0.f, -20.f});
    }
    for (std::uint32_t k = 0; k < 400; ++k) {
      const std::uint32_t a = 2 * k;
      // Point 2k lies at z = 20 and point 2k + 1 at z = -20, so strip 0 becomes the triangles 0,
      // 2, 1 and 1, 2, 3. This winding turns both normals up; swapping two indices would turn a
      // triangle's face downwards.
      idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    engine.CreateObject("Ground").AddComponent<eng::MeshCollider>().SetMesh(v, idx);
  }

  // Builds a complete car with its own pedal panel. A test may call it again for a second car,
  // which reads the same store in its first tick but does not become the manager's playerCar.
  CarController& MakeCar(glm::vec3 position, glm::quat rotation) {
    GameObject& go = engine.CreateObject("PlayerCar");
    go.transform().SetPositionAndRotation(position, rotation);
    go.AddComponent<eng::Rigidbody>().mass = 1400.f;
    go.AddComponent<eng::BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
    CarController& c = go.AddComponent<CarController>();
    c.SetStandardWheels();
    GameObject& panel = engine.CreateObject("DrivingControls");
    for (const char* name : {"Gas", "Brake", "Left", "Right"}) {
      panel.CreateChild(name).AddComponent<eng::DriveButton>().control = name;
    }
    // Added after its four named buttons exist; Gas() later reaches the gas pedal through this
    // component.
    c.driveButtons = &panel.AddComponent<eng::DriveButtons>();
    return c;
  }

  void Gas(bool held) { car->driveButtons->gasButton->pressing = held; }
  void Frame(double seconds = kStep) { engine.Tick(seconds); }
  void Run(double seconds, double frame = kStep) {
    // Rounded rather than cut, since a quotient such as 1.2 / 0.02 can land just under a whole
    // number and cutting would lose a frame.
    const int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) engine.Tick(frame);
  }
  // The fallback of -1 keeps a missing key apart from a stored zero, which the empty-tank test
  // relies on.
  float Stored(const FloatPref& key) const { return store->GetFloat(key.key, -1.f); }
  bool WarningShows(const std::string& text) const {
    // Both halves matter: the text component keeps its last words while the pop-up is hidden.
    return ui->lubricantTextPopUp->activeSelf() && warningText->text == text;
  }
  // The car stands where reset() puts it: above the respawn point, upright, facing down the road.
  bool AtRespawn() const {
    const glm::vec3 p = car->transform().position();
    // The height check leaves half a metre for falling, because reset() drops the car from 5 m
    // above the point. Under normal gravity that is used up in about a third of a second, so tests
    // waiting for a recovery must ask after each frame.
    return glm::length(glm::vec2(p.x - kRespawn.x, p.z - kRespawn.z)) < 0.05f && p.y > kRespawn.y + 4.5f &&
           glm::dot(car->transform().forward(), glm::vec3(1.f, 0.f, 0.f)) > 0.999f;
  }

  // Declared before the engine, which holds a plain pointer to it: members are destroyed in
  // reverse order, so the store outlives the engine.
  std::unique_ptr<eng::SettingsStore> store = eng::SettingsStore::InMemory();
  eng::Engine engine;
  UIManager* ui = nullptr;
  eng::Text* warningText = nullptr;
  LevelManager* level = nullptr;
  CarManager* cars = nullptr;
  eng::FirstPersonController* fps = nullptr;
  CarController* car = nullptr;
};

// ------------------------------------------------------------------ fluids

TEST_F(CarConsumptionTest, StartReadsTheStoredFluidsAndMilesIntoTheCarAndItsGauges) {
  store->SetFloat(PrefKeys::carMiles.key, 7.5f);
  CarController& other = MakeCar({0.f, 0.7f, 10.f}, Yaw(90.f));
  Frame();
  EXPECT_FLOAT_EQ(other.fuelTank, 30.f);
  EXPECT_FLOAT_EQ(other._currentEngineOil, 50.f);
  EXPECT_FLOAT_EQ(other._currentWaterCoolent, 40.f);
  EXPECT_NEAR(other._TotalMiles, 7.5f, 1e-4f);
  // The fuel bar shows a share of 62, here about 0.48, while 50 of oil and 40 of coolant each show
  // as a full bar.
  EXPECT_NEAR(ui->gasolineFillBar->fillAmount, 30.f / 62.f, 1e-6f);
  EXPECT_NEAR(ui->engineOilFillBar->fillAmount, 1.f, 1e-6f);
  EXPECT_NEAR(ui->waterFillBar->fillAmount, 1.f, 1e-6f);
}

TEST_F(CarConsumptionTest, FuelBurnsByEngineSpeedAndFarLessBelowTenKmh) {
  Frame();
  struct Case {
    float speed, rate;
  };
  // 9.99 and 10 pin the boundary, with 10 itself already on the high rate. Going back to 0
  // afterwards shows that the rate also drops again.
  for (const Case c : {Case{9.99f, 0.0004f}, Case{10.f, 0.065f}, Case{0.f, 0.0004f}, Case{80.f, 0.065f}}) {
    SCOPED_TRACE(c.speed);
    // A small amount keeps the subtraction exact enough. Near 30 a float moves in steps of about
    // 1.9e-6, almost the whole 2.4e-6 burnt in a slow step; just below 1 the steps are about 6e-8.
    car->fuelTank = 1.f;
    car->speed = c.speed;
    car->engineRPM = 3000.f;
    car->Fuel();
    EXPECT_FLOAT_EQ(car->fuelConsumptionRate, c.rate);
    // At 3000 rpm one step burns 0.3 × 0.065 × 0.02 = 0.00039 at speed and 0.3 × 0.0004 × 0.02 =
    // 0.0000024 below 10 km/h.
    EXPECT_NEAR(1.f - car->fuelTank, 0.3f * c.rate * 0.02f, 3e-7f);
    EXPECT_FLOAT_EQ(Stored(PrefKeys::carFuel), car->fuelTank);
  }
}

TEST_F(CarConsumptionTest, TheStepThatEmptiesTheTankStoresZeroAndTheNoticeComesWithTheNext) {
  car->useFuelConsumption = true;
  car->runEngineAtAwake = true;  // idling from its first step
  Frame();
  level->isPlayerInCar = true;
  // Far below the 2.4e-6 that a slow step burns at 3000 rpm, so even an idling engine overshoots
  // zero within one step and the clamp has to act.
  car->fuelTank = 1e-7f;
  Frame();
  ASSERT_GT(car->engineRPM, 0.f) << "an idling engine burns fuel";
  EXPECT_EQ(car->fuelTank, 0.f);
  EXPECT_EQ(Stored(PrefKeys::carFuel), 0.f) << "clamped, never negative";
  EXPECT_FALSE(car->isFuelEnd);
  // Set again so that the second step also runs with the player seated, whatever the first one
  // left in the flag.
  level->isPlayerInCar = true;
  Frame();
  EXPECT_TRUE(car->isFuelEnd);
  EXPECT_EQ(Stored(PrefKeys::carFuel), 0.f);
}

TEST_F(CarConsumptionTest, OilAndCoolantGoBelowZeroInMemoryWhileTheStoreKeepsTheLastPositive) {
  // A frame at 96.54 km/h: each physics step wears 96.54 / 96540 = 0.001 of oil and of coolant.
  eng::Rigidbody& body = *car->rigid();
  // Without gravity and drag, and 50 m above the road, nothing changes the speed, so the wear per
  // step stays at 0.001.
  body.useGravity = false;
  car->drivingDrag = car->coastingDrag = 0.f;
  car->transform().SetPositionAndRotation({0.f, 50.f, 0.f}, Yaw(90.f));
  body.velocity = {96.54f / 3.6f, 0.f, 0.f};
  Frame();
  ASSERT_NEAR(car->speed, 96.54f, 0.01f);
  // Set after the frame, which wears the fluids too. The first call leaves 0.0005, which is
  // stored; the second leaves -0.0005, which stays in memory alone.
  car->_currentEngineOil = 0.0015f;
  car->_currentWaterCoolent = 0.0015f;
  for (int step = 0; step < 2; ++step) {
    car->EngineOil();
    car->EngineCoolant();
  }
  EXPECT_NEAR(car->_currentEngineOil, -0.0005f, 1e-6f);
  EXPECT_NEAR(car->_currentWaterCoolent, -0.0005f, 1e-6f);
  EXPECT_NEAR(Stored(PrefKeys::carEngineOil), 0.0005f, 1e-6f);
  EXPECT_NEAR(Stored(PrefKeys::carCoolent), 0.0005f, 1e-6f);
  EXPECT_TRUE(car->isEngineOilEnd);
  EXPECT_TRUE(car->isWaterEnd);

  // The next start of the car begins with that small positive amount.
  CarController& restarted = MakeCar({0.f, 0.7f, 10.f}, Yaw(90.f));
  Frame();
  EXPECT_NEAR(restarted._currentEngineOil, 0.0005f, 1e-6f);
  EXPECT_NEAR(restarted._currentWaterCoolent, 0.0005f, 1e-6f);
}

TEST_F(CarConsumptionTest, OnlyTheFirstLowFluidIsAnnouncedUntilTheLatchIsCleared) {
  Frame();
  // All three fluids are low at once, so the order of the announcements shows the priority: fuel,
  // then oil, then coolant.
  car->fuelTank = 0.9f;
  car->_currentEngineOil = 5.f;
  car->_currentWaterCoolent = 5.f;
  car->LubricantAlert();
  EXPECT_TRUE(car->_lubAlert);
  EXPECT_TRUE(WarningShows("GASOLINE RUNNING OUT !"));
  car->fuelTank = 30.f;
  car->LubricantAlert();
  EXPECT_TRUE(WarningShows("GASOLINE RUNNING OUT !")) << "no second warning while one is up";

  // Clearing the latch by hand lets the next call look again. Fuel is full by now, so oil is the
  // first low fluid it finds.
  car->_lubAlert = false;
  car->LubricantAlert();
  EXPECT_TRUE(WarningShows("ENGINE OIL RUNNING OUT !"));
  car->_lubAlert = false;
  car->_currentEngineOil = 50.f;
  car->LubricantAlert();
  EXPECT_TRUE(WarningShows("COOLANT RUNNING OUT !"));
  car->_lubAlert = false;
  car->_currentWaterCoolent = 40.f;
  // Hidden by hand, so that the last call, with all three fluids refilled, would have to raise it
  // anew to be seen.
  ui->lubricantTextPopUp->SetActive(false);
  car->LubricantAlert();
  EXPECT_FALSE(car->_lubAlert);
  EXPECT_FALSE(ui->lubricantTextPopUp->activeSelf());
}

// ------------------------------------------------------------------ odometer

TEST_F(CarConsumptionTest, TheOdometerShowsWholeMilesAndStoresThemEveryFrame) {
  // Lets the car drop onto its wheels first, so that the settling adds no distance to the 12.4
  // miles set next.
  Run(1.0);  // settle at rest
  car->_TotalMiles = 12.4f;
  Frame();
  EXPECT_EQ(ui->milesText->text, "12 Miles");
  EXPECT_NEAR(Stored(PrefKeys::carMiles), 12.4f, 1e-3f);
}

TEST_F(CarConsumptionTest, TheOdometerAndTheWearDoNotDependOnTheFrameRate) {
  // Flying straight at 72 km/h with nothing to slow it: at 60 frames per second a frame counts
  // 72 / 96540 miles, so two seconds are 120 × 72 / 96540 miles whatever the frame rate; engine oil
  // and coolant lose 72 / 96540 per physics step, 100 steps in two seconds.
  eng::Rigidbody& body = *car->rigid();
  body.useGravity = false;
  car->drivingDrag = car->coastingDrag = 0.f;
  level->isPlayerInCar = true;
  // About 0.0895 miles; the wear below comes to about 0.0746, because it counts 100 physics steps
  // instead of 120 frames' worth of distance.
  const double expected = 120.0 * 72.0 / 96540.0;
  const double expectedWear = 100.0 * 72.0 / 96540.0;
  // At 30 frames per second a frame holds one or two physics steps, at 120 often none. The loop
  // variable hides the fixture's fps pointer inside this body.
  for (const int fps : {30, 60, 120}) {
    SCOPED_TRACE(fps);
    car->transform().SetPositionAndRotation({0.f, 50.f, 0.f}, Yaw(90.f));
    body.velocity = {20.f, 0.f, 0.f};
    body.angularVelocity = glm::vec3(0.f);
    // No Frame() came before, so the car starts up during the first pass. It then reads 0 miles,
    // 50 and 40 from the store, the same values as set here.
    car->_TotalMiles = 0.f;
    car->_currentEngineOil = 50.f;
    car->_currentWaterCoolent = 40.f;
    Run(2.0, 1.0 / fps);
    EXPECT_NEAR(car->_TotalMiles, expected, expected * 2e-3);
    // Two per cent is two steps out of 100, room for a step falling just outside the two seconds
    // when frames and steps do not line up.
    EXPECT_NEAR(50.f - car->_currentEngineOil, expectedWear, expectedWear * 2e-2);
    EXPECT_NEAR(40.f - car->_currentWaterCoolent, expectedWear, expectedWear * 2e-2);
  }
}

// ------------------------------------------------------------------ wrong way

TEST_F(CarConsumptionTest, WrongWayIsWarnedInAForwardGearOnlyAndNotOverAFluidWarning) {
  struct Case {
    const char* what;
    int direction;
    bool lubAlert;
    bool warned;
  };
  const Case cases[] = {
      {"forward gear, turned back during the wait", 1, false, true},
      {"reverse gear", -1, false, false},
      {"a fluid warning is up", 1, true, false},
  };
  Frame();
  car->rigid()->isKinematic = true;  // the car stays where it is turned
  car->canControl = false;           // and keeps the gear it is given
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    level->isPlayerInCar = true;
    car->direction = c.direction;
    car->_lubAlert = c.lubAlert;
    car->inWrongWay = false;
    // Wiped, so that the words of an earlier case cannot be taken for a new warning.
    warningText->text.clear();
    ui->lubricantTextPopUp->SetActive(false);
    car->transform().SetRotation(Yaw(270.f));
    car->CalculateDirection();
    double shownAt = -1.0;
    bool hiddenAfter = false;
    for (double t = kStep; t < 5.0; t += kStep) {
      // Turns the car back between the first look at 1 s and the warning at 3.5 s. The warning
      // must still come, because the wait is not cut short once the wrong way has been seen. The
      // time is compared with a tolerance since t is a running sum.
      if (c.warned && std::fabs(t - 1.5) < 1e-6) car->transform().SetRotation(Yaw(90.f));  // along the road again
      Frame();
      if (shownAt < 0.0 && WarningShows("Wrong Way!")) shownAt = t;
      if (shownAt >= 0.0 && !ui->lubricantTextPopUp->activeSelf()) hiddenAfter = true;
    }
    // Ends the watch, so that it does not run on into the next case and shift its timing.
    car->StopCalculateDirection();
    if (c.warned) {
      EXPECT_GT(shownAt, 3.49) << "1 s before the first look, 2.5 s before the warning";
      EXPECT_LT(shownAt, 3.6);
      EXPECT_TRUE(hiddenAfter) << "hidden on the next pass along the road";
      EXPECT_FALSE(car->inWrongWay);
    } else {
      // Still at its starting value of -1, meaning the warning was not seen in any frame.
      EXPECT_LT(shownAt, 0.0);
    }
  }
}

TEST_F(CarConsumptionTest, TheWrongWayWatchEndsWhenThePlayerIsOutOfTheCar) {
  Frame();
  car->rigid()->isKinematic = true;
  car->canControl = false;
  level->isPlayerInCar = true;
  car->CalculateDirection();
  // Long enough to pass the first look at 1 s, so the watch is running when the player leaves the
  // car.
  Run(1.2);
  level->isPlayerInCar = false;
  Run(0.1);
  level->isPlayerInCar = true;  // back in, but nobody started a new watch
  car->transform().SetRotation(Yaw(270.f));
  // Longer than the 3.5 s a fresh watch needs to warn, so a watch that had survived or restarted
  // would show itself.
  Run(4.0);
  EXPECT_FALSE(car->inWrongWay);
  EXPECT_FALSE(ui->lubricantTextPopUp->activeSelf());
}

// ------------------------------------------------------------------ acceleration aid

TEST_F(CarConsumptionTest, TheAccelerationAidPushesUpToExactly100KmhWithTheGasButtonHeld) {
  struct Case {
    float speed;
    bool gas, grounded;
    float push;  // m/s added along the car's heading in one step
  };
  const Case cases[] = {
      {100.f, true, true, 7.f * 0.02f},
      {100.01f, true, true, 0.f},
      {50.f, false, true, 0.f},
      {50.f, true, false, 0.f},
  };
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Gas(c.gas);
    car->isGrounded = c.grounded;
    // Set by hand to match the velocity below, because the method is called directly, with no tick
    // in between to refresh the field.
    car->speed = c.speed;
    car->throttleInput = 1.f;
    car->rigid()->velocity = {c.speed / 3.6f, 0.f, 0.f};
    car->OverrideCarSpeed();
    EXPECT_NEAR(car->rigid()->velocity.x - c.speed / 3.6f, c.push, 1e-4f);
    EXPECT_NEAR(car->rigid()->velocity.z, 0.f, 1e-5f);
    // On the ground the throttle input passes through up to 100 km/h, even with the gas button
    // released, and is cut to zero above that.
    if (c.grounded) EXPECT_EQ(car->verticalInput, c.speed > 100.f ? 0.f : 1.f);
  }
}

// ------------------------------------------------------------------ recovery

TEST_F(CarConsumptionTest, ACarOnItsSideIsPutBackAfterALittleOverThreeSeconds) {
  // Rolled onto its side, the 1.8 m wide box reaches 0.9 m below its centre, so at 0.95 it starts
  // 5 cm above the road.
  car->transform().SetPositionAndRotation({0.f, 0.95f, 0.f},
                                          Yaw(90.f) * glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 0.f, 1.f)));
  car->rigid()->constraints = eng::RigidbodyConstraints::FreezeRotation;  // it stays on its side
  Run(0.5);  // lands
  // Cleared after the landing, since time spent on its side during the settling would otherwise
  // shorten the measured wait.
  car->resetTime = 0.f;
  double t = 0.0;
  // Checked after each frame, because the car starts falling as soon as it is placed and soon
  // leaves the range AtRespawn() accepts.
  while (t < 5.0 && !AtRespawn()) {
    Frame();
    t += kStep;
  }
  EXPECT_GT(t, 3.0);
  EXPECT_LT(t, 3.15);
  EXPECT_EQ(car->resetTime, 0.f);
}

TEST_F(CarConsumptionTest, StuckTimeWithTheGasHeldAddsUpAcrossEpisodesUntilFiveSeconds) {
  GameObject& wall = engine.CreateObject("Wall");
  wall.transform().SetPosition({3.f, 1.5f, 0.f});
  wall.AddComponent<eng::BoxCollider>(glm::vec3(1.f, 3.f, 10.f));  // its face 0.4 m ahead of the bumper
  Run(1.0);
  level->isPlayerInCar = true;
  Gas(true);
  // Stays below the five-second limit, so the car must still be at the wall afterwards.
  Run(3.0);
  ASSERT_FALSE(AtRespawn());
  ASSERT_LT(car->transform().position().x, 0.5f) << "the wall holds the car";
  Gas(false);
  // The pause neither adds to the timer nor clears it. With up to 3 s saved, about 2 s more are
  // enough; a cleared timer would need 5 s and run past the 4 s bound of the loop below.
  Run(2.0);
  Gas(true);
  double t = 0.0;
  while (t < 4.0 && !AtRespawn()) {
    Frame();
    t += kStep;
  }
  EXPECT_GT(t, 1.5) << "at most 3.2 s were stuck before the gas was let go";
  EXPECT_LT(t, 4.0) << "the first episode counts: the timer is cleared only by a placement";
}

// ------------------------------------------------------------------ hits and repair

TEST_F(CarConsumptionTest, HittingAnAnimalDealsTheWholeMetresPerSecondAndPushesItForward) {
  Frame();
  GameObject& deer = engine.CreateObject("Deer");
  deer.transform().SetPosition({8.f, 1.f, 0.f});
  eng::Rigidbody& deerBody = deer.AddComponent<eng::Rigidbody>();
  deerBody.mass = 50.f;
  deerBody.useGravity = false;
  deer.AddComponent<eng::BoxCollider>(glm::vec3(0.6f, 1.f, 1.5f));
  BasicCheractor& animal = deer.AddComponent<BasicCheractor>();
  Frame();

  car->rigid()->velocity = {12.7f, 0.f, 0.f};
  // The contact is written by hand and passed straight in, so the speed and normal are exact
  // instead of depending on how the bodies meet.
  eng::Collision hit;
  hit.gameObject = &deer;
  hit.rigidbody = &deerBody;
  hit.relativeVelocity = {12.7f, 0.f, 0.f};
  eng::ContactPoint cp;
  cp.point = {7.7f, 1.f, 0.f};
  cp.normal = {-1.f, 0.f, 0.f};
  hit.contacts.push_back(cp);
  car->OnCollisionEnter(hit);
  // 12.7 m/s counts as 12, which takes the animal from 100 to 88.
  EXPECT_FLOAT_EQ(animal.hitPoints, 88.f);
  EXPECT_FLOAT_EQ(fps->hitPoints, 100.f) << "damage is off";

  car->rigid()->isKinematic = true;  // only the push moves the deer now
  Frame();
  // A push of 10 on 50 kg gives 0.2 m/s, seen after the next tick.
  EXPECT_NEAR(deerBody.velocity.x, 10.f / 50.f, 0.02f);
  EXPECT_NEAR(deerBody.velocity.z, 0.f, 1e-3f);
}

TEST_F(CarConsumptionTest, ADentingHitCostsHealthUnlessTheOtherIsFlesh) {
  Frame();
  car->useDamage = true;
  car->InitDamage();
  // The order matters: both hits land on the same car, and the dent from the untagged obstacle
  // stays. Flesh must come first for isDamaged() to be false after it.
  for (const char* tag : {"Flesh", "Untagged"}) {
    SCOPED_TRACE(tag);
    fps->hitPoints = 100.f;
    cars->CarHitPoint = 100.f;
    GameObject& other = engine.CreateObject("Obstacle");
    other.tag = tag;
    eng::Collision hit;
    hit.gameObject = &other;
    hit.relativeVelocity = {12.7f, 0.f, 0.f};
    eng::ContactPoint cp;
    // 2.1 is half of the box's 4.2 m length, so the hit lands on the middle of the front end.
    cp.point = car->transform().TransformPoint({0.f, 0.f, 2.1f});
    cp.normal = {-1.f, 0.f, 0.f};
    hit.contacts.push_back(cp);
    const bool flesh = std::string(tag) == "Flesh";
    car->OnCollisionEnter(hit);
    // The same 12.7 m/s hit costs the player 1 point and the car 1.5, or neither of them anything
    // against flesh.
    EXPECT_FLOAT_EQ(fps->hitPoints, flesh ? 100.f : 99.f);
    EXPECT_FLOAT_EQ(cars->CarHitPoint, flesh ? 100.f : 98.5f);
    EXPECT_EQ(car->isDamaged(), !flesh);
  }
}

TEST_F(CarConsumptionTest, TheEndOfARepairRestoresHealthAndClearsTheDeath) {
  Frame();
  car->useDamage = true;
  car->InitDamage();
  eng::Collision hit;
  hit.gameObject = &engine.CreateObject("Tree");
  hit.relativeVelocity = {15.f, 0.f, 0.f};
  eng::ContactPoint cp;
  cp.point = car->transform().TransformPoint({0.f, 0.f, 2.1f});
  cp.normal = {-1.f, 0.f, 0.f};
  hit.contacts.push_back(cp);
  car->OnCollisionEnter(hit);
  ASSERT_TRUE(car->isDamaged());

  // Written after the hit so that its own damage does not matter; both health values and the death
  // flag start from known bad states.
  fps->hitPoints = 0.f;
  cars->CarHitPoint = 10.f;
  level->isPlayerDead = true;
  level->firstTimeShownTheRepairPopUp = true;
  car->repairNow = true;
  // Too short for the dents to be pulled out. Health, the death flag and repairNow must change
  // when the body is whole, not when the repair begins.
  Run(0.2);
  EXPECT_TRUE(car->repairNow) << "the body is not whole yet";
  EXPECT_TRUE(level->isPlayerDead);
  Run(5.0);
  EXPECT_FALSE(car->isDamaged());
  EXPECT_FALSE(car->repairNow);
  EXPECT_FALSE(level->isPlayerDead);
  EXPECT_FALSE(level->firstTimeShownTheRepairPopUp);
  EXPECT_FLOAT_EQ(fps->hitPoints, 100.f);
  EXPECT_FLOAT_EQ(cars->CarHitPoint, 100.f);
}

// ------------------------------------------------------------------ stops and placing

TEST_F(CarConsumptionTest, StopCarStopsDeadUprightAndSwitchesOffWhileTheShopStopKeepsTheEngine) {
  for (const bool forShop : {false, true}) {
    SCOPED_TRACE(forShop ? "StopCarForShop" : "StopCar");
    car->canControl = true;
    car->StartEngine(true);
    // In the air, turned to 120 degrees and rolled by 0.3 radians, about 17 degrees, so that
    // keeping the heading and removing the tilt can be told apart.
    car->transform().SetPositionAndRotation({0.f, 3.f, 0.f}, Yaw(120.f) * glm::angleAxis(0.3f, glm::vec3(0.f, 0.f, 1.f)));
    car->rigid()->velocity = {10.f, 2.f, 3.f};
    car->rigid()->angularVelocity = {1.f, 2.f, 0.5f};
    Frame();
    const glm::vec3 tensor = car->rigid()->inertiaTensor();
    const glm::vec3 before = car->transform().forward();
    // Taken after the frame, because the spin has already turned the car away from 120 degrees by
    // then.
    const float yaw = glm::degrees(std::atan2(before.x, before.z));
    if (forShop) {
      car->StopCarForShop();
    } else {
      car->StopCar();
    }
    const glm::vec3 f = car->transform().forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), yaw, 0.01f);
    EXPECT_NEAR(car->transform().up().y, 1.f, 1e-5f);
    // The two stops differ here: the shop stop leaves the engine running and the controls live,
    // the plain one turns both off.
    EXPECT_EQ(car->engineRunning, forShop);
    EXPECT_EQ(car->canControl, forShop);
    engine.Tick(kStep);  // the body, rebuilt from its colliders, starts this step at rest
    EXPECT_LT(glm::length(car->rigid()->angularVelocity), 1e-3f);
    // Height is left out, since gravity has already acted on the body during this step.
    EXPECT_LT(glm::length(glm::vec2(car->rigid()->velocity.x, car->rigid()->velocity.z)), 1e-3f);
    EXPECT_LT(glm::length(car->rigid()->inertiaTensor() - tensor), 1e-3f * glm::length(tensor));
    // Puts the car back on the road and lets it settle, so the second pass does not inherit the
    // fall from the first.
    car->transform().SetPositionAndRotation({0.f, 0.7f, 0.f}, Yaw(90.f));
    Run(1.0);
  }
}

TEST_F(CarConsumptionTest, ResetPutsTheCarAtRestFiveMetresAboveTheRespawnPointFacingTheRoad) {
  Frame();
  car->transform().SetPositionAndRotation({5.f, 2.f, 3.f}, Yaw(200.f));
  car->rigid()->velocity = {4.f, 1.f, 0.f};
  car->reset();
  EXPECT_TRUE(AtRespawn());
  // No tick has passed since reset(), so the height can be checked exactly: 0.5 + 5 = 5.5.
  EXPECT_NEAR(car->transform().position().y, kRespawn.y + 5.f, 1e-4f);
  EXPECT_EQ(car->rigid()->velocity, glm::vec3(0.f));
}

}  // namespace
