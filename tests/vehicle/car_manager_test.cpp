// Getting in and out of the player car, in the real gameplay scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/FirstPersonController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "scenes/CarBuild.h"
#include "platform/log/Log.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "services/AdManager.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/DoorOpen.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

using eng::GameObject;

constexpr double kFrame = 1.0 / 60.0;

class CarEntry : public foundation_test::GameFixture {
 protected:
  void Frame() { engine().Tick(kFrame); }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) Frame();
  }
  // Starts the scene with the driving lesson done, so that its hand hints stay out of the way.
  void StartWithLessonsDone(int gasStationLesson = 1) {
    StartGameplay();
    Prefs::Set(PrefKeys::Car_Tutorials, 1);
    Prefs::Set(PrefKeys::Gas_StationTutorial, gasStationLesson);
  }

  CarManager& cars() { return *CarManager::Instance(); }
  CarController& car() { return *cars().playerCar; }
  ReferenceManager& refs() { return *ReferenceManager::Instance(); }
  UIManager& ui() { return *UIManager::Instance(); }
  LevelManager& level() { return *LevelManager::Instance(); }
  RCCCarHandler& handler() { return *car().gameObject().GetComponent<RCCCarHandler>(); }
  GameObject& player() { return *refs().FpsPlayer; }
  eng::FirstPersonController& fps() { return *player().GetComponent<eng::FirstPersonController>(); }
  GameObject& driverDoorObject() { return *car().gameObject().FindChild(scenes::kDriverDoorName); }
  DoorOpen& driverDoor() { return *driverDoorObject().GetComponent<DoorOpen>(); }
  eng::DriveButtons& drivePanel() {
    return *refs().drivingControlsCanvas->GetComponentInChildren<eng::DriveButtons>(true);
  }
  GameObject& fpsCamera() { return *refs().PlayerCamera->child(0); }
  GameObject& carCameraRig() { return refs().activePlayerCamera->gameObject(); }
  GameObject& carListener() { return *carCameraRig().child(0)->child(0); }

  // Walks the player straight at the driver's door until the use ray is on it, then uses it and
  // waits for the opening swing to end.
  void WalkToTheDoorAndUseIt() {
    fps().readDeviceInput = false;
    const glm::vec3 door = driverDoorObject().transform().TransformPoint({0.f, 0.9f, -0.5f});
    glm::vec3 to = door - player().transform().position();
    to.y = 0.f;
    fps().AddLook({glm::degrees(std::atan2(to.x, to.z)) - fps().yaw, 0.f});
    fps().moveInput = {0.f, 1.f};
    for (int i = 0; i < 600 && fps().useTarget.get() != &driverDoorObject(); ++i) Frame();
    fps().moveInput = {0.f, 0.f};
    ASSERT_EQ(fps().useTarget.get(), &driverDoorObject()) << "the player never had the driver's door in reach";
    ASSERT_TRUE(fps().useTargetUsable);
    ASSERT_TRUE(fps().Use());
    Run(DoorOpen::kSwingTime + 0.1);
  }

  // Gets in straight through the car manager (the door's part is covered by its own test).
  void Enter() {
    cars().registerRCCCar(0);
    ASSERT_TRUE(level().isPlayerInCar);
  }

  // Rolls the car along its own axis at `kmh` (negative: backwards).
  void Roll(float kmh) { car().rigid()->velocity = car().transform().forward() * (kmh / 3.6f); }
};

TEST_F(CarEntry, WalkingToTheDriversDoorAndUsingItSeatsThePlayer) {
  StartWithLessonsDone();
  ASSERT_FALSE(level().isPlayerInCar);
  ASSERT_TRUE(handler().carBodyMesh->isTrigger());
  WalkToTheDoorAndUseIt();

  EXPECT_TRUE(level().isPlayerInCar);
  EXPECT_EQ(Prefs::Get(PrefKeys::PlayerInCar), 1);
  // Cameras and listeners: the car's on, the player's off.
  EXPECT_TRUE(carCameraRig().activeInHierarchy());
  EXPECT_TRUE(carListener().GetComponent<eng::AudioListener>()->enabled());
  EXPECT_FALSE(fpsCamera().GetComponent<eng::Camera>()->enabled());
  EXPECT_FALSE(fpsCamera().GetComponent<eng::AudioListener>()->enabled());
  EXPECT_FALSE(refs().PlayerWeaponCamera->GetComponent<eng::Camera>()->enabled());
  EXPECT_EQ(eng::VehicleSceneManager::Instance()->activePlayerVehicle.get(), &car());
  EXPECT_EQ(refs().activePlayerCamera->playerCar.get(), &car());
  EXPECT_TRUE(car().canControl);
  // Canvases.
  EXPECT_FALSE(refs().FpsCanvas->activeSelf());
  EXPECT_TRUE(refs().drivingControlsCanvas->activeSelf());
  // The body is solid and counts as the player; the on-foot part is hidden.
  EXPECT_FALSE(handler().carBodyMesh->isTrigger());
  EXPECT_EQ(handler().carBodyMesh->gameObject().tag, "Player");
  EXPECT_FALSE(handler().carBodyMesh->gameObject().child(0)->activeSelf());
  EXPECT_EQ(car().gameObject().tag, "Player");
  EXPECT_TRUE(car().useDamage);
  EXPECT_TRUE(handler().carDriver->activeSelf());
  // The character rides along, inactive, one unit from the car's origin.
  EXPECT_FALSE(player().activeSelf());
  EXPECT_EQ(player().parent(), &car().gameObject());
  EXPECT_NEAR(glm::length(player().transform().localPosition()), 1.f, 1e-4f);
  // The driver's door shuts again by itself.
  Run(DoorOpen::kSwingTime + 0.1);
  EXPECT_FALSE(driverDoor().isOpen);
  EXPECT_FALSE(driverDoor().playDoorAnimation);
}

// The door that seated the player is shut by the time the player can drive, and stays shut: the
// closing swing used to take as long as the opening one, so the car left with its door open.
TEST_F(CarEntry, TheDriversDoorIsShutAsSoonAsThePlayerSitsIn) {
  StartWithLessonsDone();
  auto openAngle = [&] {
    const glm::quat q = driverDoorObject().transform().localRotation();
    return glm::degrees(2.f * std::acos(std::min(1.f, std::abs(q.w))));
  };
  WalkToTheDoorAndUseIt();  // ends a few frames after the player sat in
  ASSERT_TRUE(level().isPlayerInCar);
  EXPECT_LT(openAngle(), 1.f);
  EXPECT_FALSE(driverDoor().isOpen);
  EXPECT_FALSE(driverDoor().playDoorAnimation);
  // Nothing left over from the swing opens it again or seats the player a second time.
  Run(2.5 * DoorOpen::kSwingTime);
  EXPECT_LT(openAngle(), 1.f);
  EXPECT_FALSE(driverDoor().isOpen);
  EXPECT_TRUE(level().isPlayerInCar);
  // And it still works as a door: back on foot, using it opens it.
  cars().dDegisterRCCCar(0);
  Frame();
  driverDoor().PickUpItem();
  Run(1.0);
  EXPECT_GT(openAngle(), 30.f);
}

TEST_F(CarEntry, TheSceneStartsWithThePlayerOnFootAndTheCarStoppedWithItsEngineOff) {
  StartWithLessonsDone();
  Run(2.0);
  ASSERT_FALSE(level().isPlayerInCar);
  EXPECT_FALSE(car().engineRunning);
  EXPECT_FALSE(car().canControl);
  EXPECT_FLOAT_EQ(car().fuelInput, 0.f);
  EXPECT_LT(car().engineRPM, 1.f);
  const eng::AudioSource* sound = car().engineSound.get();
  EXPECT_TRUE(!sound || !sound->isPlaying()) << "engine sound with nobody in the car";
  EXPECT_LT(car().speed, 0.5f);

  // Getting in starts it (after the starter's second).
  Enter();
  Run(1.5);
  EXPECT_TRUE(car().engineRunning);
}

TEST_F(CarEntry, WithAllThreeFluidsEmptyTheNoticeComesOncePerEntryAndThePlayerCanWalkAway) {
  StartWithLessonsDone();
  car().fuelTank = 0.f;
  car()._currentEngineOil = 0.f;
  car()._currentWaterCoolent = 0.f;
  ASSERT_TRUE(car().CheckCarLubricantStatus());
  GameObject& popUp = *ui().popUpPanel;
  GameObject& frame = *popUp.child(1);
  auto okay = [&] { return frame.child(1)->child(0)->GetComponent<eng::Button>(); };

  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE("getting in, time " + std::to_string(entry + 1));
    Enter();
    Run(0.2);
    ASSERT_TRUE(popUp.activeSelf());
    EXPECT_EQ(frame.child(0)->GetComponent<eng::Text>()->text, "You don't have \n enough gasoline!!!");
    EXPECT_FALSE(level().isPlayerInCar) << "put out of the car";
    ASSERT_TRUE(okay()->Click());
    Run(1.0);
    EXPECT_FALSE(popUp.activeSelf()) << "the closed notice came back";

    // On foot the player walks away from the car and is not pulled back to its door.
    fps().readDeviceInput = false;
    const glm::vec3 from = player().transform().position();
    const glm::vec3 away = from - car().transform().position();
    fps().AddLook({glm::degrees(std::atan2(away.x, away.z)) - fps().yaw, 0.f});
    fps().moveInput = {0.f, 1.f};
    Run(1.5);
    fps().moveInput = {0.f, 0.f};
    EXPECT_GT(glm::length(player().transform().position() - from), 2.f);
    EXPECT_FALSE(popUp.activeSelf());
  }

  // The car still does nothing until the fluids are refilled.
  EXPECT_FALSE(car().engineRunning);
  car().fuelTank = 20.f;
  car()._currentEngineOil = 20.f;
  car()._currentWaterCoolent = 20.f;
  Enter();
  Run(0.5);
  EXPECT_TRUE(level().isPlayerInCar);
  EXPECT_FALSE(popUp.activeSelf());
}

TEST_F(CarEntry, GettingOutAtRestPutsThePlayerBackOnFootBesideTheCar) {
  StartWithLessonsDone();
  Enter();
  car().brakeTorque = 123.f;
  cars().GetOutButton();
  Run(0.3);

  EXPECT_FALSE(level().isPlayerInCar);
  EXPECT_EQ(Prefs::Get(PrefKeys::PlayerInCar), 0);
  EXPECT_FALSE(cars().getOut);
  EXPECT_FLOAT_EQ(car().brakeTorque, Prefs::Get(PrefKeys::BrakeUpgrade));
  EXPECT_TRUE(player().activeSelf());
  EXPECT_EQ(player().parent(), refs().gameObject().parent()->parent());
  EXPECT_LT(glm::length(player().transform().position() - handler().playerOutPosition->transform().position()),
            0.3f);
  EXPECT_FALSE(carCameraRig().activeSelf());
  EXPECT_TRUE(fpsCamera().GetComponent<eng::Camera>()->enabled());
  EXPECT_TRUE(fpsCamera().GetComponent<eng::AudioListener>()->enabled());
  EXPECT_FALSE(carListener().GetComponent<eng::AudioListener>()->enabled());
  EXPECT_TRUE(refs().FpsCanvas->activeSelf());
  EXPECT_FALSE(refs().drivingControlsCanvas->activeSelf());
  EXPECT_TRUE(handler().carBodyMesh->isTrigger());
  EXPECT_EQ(handler().carBodyMesh->gameObject().tag, "Untagged");
  EXPECT_TRUE(handler().carBodyMesh->gameObject().child(0)->activeSelf());
  EXPECT_FALSE(handler().carDriver->activeSelf());
  EXPECT_EQ(eng::VehicleSceneManager::Instance()->activePlayerVehicle.get(), nullptr);
  EXPECT_FALSE(car().canControl);
  EXPECT_FALSE(car().useDamage);
}

TEST_F(CarEntry, GetOutAt120KmhBrakesHardEveryPassAndLeavesOnlyAtOrBelow25) {
  StartWithLessonsDone();
  Enter();
  for (int i = 0; i < 30; ++i) {
    Roll(120.f);
    Frame();
  }
  ASSERT_GT(car().speed, 100.f);
  cars().GetOutButton();
  Run(0.25);  // the first pass
  int passesBraking = 0;
  float speedWhenLeft = -1.f;
  for (int i = 0; i < 60 * 30 && level().isPlayerInCar; ++i) {
    ASSERT_FLOAT_EQ(car().brakeTorque, 6000.f);
    ASSERT_TRUE(drivePanel().brakeButton->pressing) << "at " << car().speed << " km/h";
    ASSERT_FALSE(drivePanel().gasButton->gameObject().GetComponent<eng::Selectable>()->interactable);
    ++passesBraking;
    Frame();
    if (!level().isPlayerInCar) speedWhenLeft = car().speed;
  }
  ASSERT_FALSE(level().isPlayerInCar) << "still in the car at " << car().speed << " km/h";
  EXPECT_GT(passesBraking, 10);  // it really braked from high speed instead of leaving at once
  EXPECT_GE(speedWhenLeft, 0.f);
  EXPECT_LE(speedWhenLeft, 25.f);
  // Leaving gives the pedals back and the upgrade's brake torque.
  EXPECT_FALSE(drivePanel().brakeButton->pressing);
  EXPECT_TRUE(drivePanel().gasButton->gameObject().GetComponent<eng::Selectable>()->interactable);
  EXPECT_FLOAT_EQ(car().brakeTorque, Prefs::Get(PrefKeys::BrakeUpgrade));
}

TEST_F(CarEntry, StoreWhileReversingInManualModeOpensOnlyAt15KmhOrLower) {
  StartWithLessonsDone();
  Enter();
  cars().AutoDriveSelection = false;
  level().onStore = true;
  // Held at 20 km/h backwards for a second: slow enough to get out, too fast to open the store.
  for (int i = 0; i < 60; ++i) {
    Roll(-20.f);
    Frame();
  }
  ASSERT_GT(car().speed, 15.f);
  EXPECT_TRUE(level().onStore);
  EXPECT_FALSE(ui().StorePanel->activeSelf());
  // Let it roll out.
  float speedWhenOpened = -1.f;
  for (int i = 0; i < 60 * 20 && level().onStore; ++i) {
    Frame();
    if (!level().onStore) speedWhenOpened = car().speed;
  }
  ASSERT_FALSE(level().onStore);
  EXPECT_LE(speedWhenOpened, 15.f);
  EXPECT_TRUE(ui().StorePanel->activeSelf());
}

struct HeldItemCase {
  int pickUpId;
  bool refused;
};

class CarEntryHolding : public CarEntry, public ::testing::WithParamInterface<HeldItemCase> {};

TEST_P(CarEntryHolding, OnlyTheCampKeepsThePlayerOut) {
  StartWithLessonsDone();
  const HeldItemCase c = GetParam();
  refs().FpsCanvas->SetActive(false);  // the driver's door hides it as it opens
  level().isHandNotEmpty = true;
  level().currentPickUpID = c.pickUpId;
  cars().registerRCCCar(0);
  EXPECT_EQ(level().isPlayerInCar, !c.refused);
  EXPECT_EQ(Prefs::Get(PrefKeys::PlayerInCar), c.refused ? 0 : 1);
  EXPECT_EQ(ui().popUpPanel->activeSelf(), c.refused);
  if (!c.refused) return;
  GameObject* message = ui().popUpPanel->child(1)->child(0);
  EXPECT_EQ(message->GetComponent<eng::Text>()->text, "Drop Camp First.");
  EXPECT_TRUE(refs().FpsCanvas->activeSelf());
  EXPECT_FALSE(ui().StorBtnNotEnoughPanel->activeSelf());
  EXPECT_TRUE(player().activeSelf());
  EXPECT_TRUE(handler().carBodyMesh->isTrigger());
  // Okay closes the pop-up.
  GameObject* okay = ui().popUpPanel->child(1)->child(1)->child(0);
  ASSERT_TRUE(okay->GetComponent<eng::Button>()->Click());
  EXPECT_FALSE(ui().popUpPanel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Items, CarEntryHolding,
                         ::testing::Values(HeldItemCase{3, true},    // the camp
                                           HeldItemCase{0, false}),  // a coolant can
                         [](const auto& info) { return info.param.refused ? "Camp" : "Can"; });

TEST_F(CarEntry, FirstSitBeforeTheGasStationLessonOpensTheCarParts) {
  StartWithLessonsDone(/*gasStationLesson=*/0);
  Prefs::Set(PrefKeys::FirstTime, 0);
  TutorialsManager& tutorial = *TutorialsManager::Instance();
  GameObject& gate = engine().CreateObject("Gate");
  tutorial.TutorialColliders = {&gate};
  tutorial.frontBonnet->tag = "Untagged";
  ASSERT_NE(AnalyticsInitialize::Instance(), nullptr);
  Enter();
  EXPECT_EQ(Prefs::Get(PrefKeys::FirstTime), 1);
  EXPECT_FLOAT_EQ(fps().reachDistance, 10.f);
  EXPECT_FALSE(gate.activeSelf());
  EXPECT_EQ(tutorial.frontBonnet->tag, "Usable");
  EXPECT_EQ(tutorial.bootspace->tag, "Usable");
  EXPECT_EQ(Prefs::Get(PrefKeys::Tutorial_Car_Entered), 1);
  EXPECT_EQ(eng::AnalyticsService::Of(engine()).CountLogged("T_2_CarEntred"), 1u);
}

TEST_F(CarEntry, SittingAfterTheGasStationLessonShowsTheFirstHint) {
  StartWithLessonsDone(/*gasStationLesson=*/1);
  Prefs::Set(PrefKeys::FirstTime, 0);
  TutorialsManager& tutorial = *TutorialsManager::Instance();
  GameObject& green = engine().CreateObject("GreenLight");
  tutorial.Green_Light = &green;
  const float reach = fps().reachDistance;
  InstructionManager::Instance()->curIndex = 7;
  Enter();
  EXPECT_EQ(InstructionManager::Instance()->curIndex, 1);
  EXPECT_FALSE(green.activeSelf());
  EXPECT_EQ(Prefs::Get(PrefKeys::FirstTime), 0);
  EXPECT_FLOAT_EQ(fps().reachDistance, reach);
}

TEST_F(CarEntry, FirstSitInterstitialIsShownOncePerInstallation) {
  StartWithLessonsDone();
  AdManager* existing = AdManager::Instance();
  AdManager& ads = existing ? *existing : engine().CreateObject("AdManager").AddComponent<AdManager>();
  eng::AdService& service = eng::AdService::Of(engine());
  eng::AdBehaviour slowLoads;  // a request stays in flight for the whole test, so it can be seen
  slowLoads.loadSeconds = 1000;
  service.SetBehaviour(eng::AdKind::Interstitial, slowLoads);
  service.Destroy(ads.interstitial);
  ads.isInterstitialAdRequested = false;
  ASSERT_EQ(Prefs::Get(PrefKeys::FirstTimeAdShow), 0);

  // Nothing loaded: the first sit only asks for one.
  Enter();
  EXPECT_TRUE(ads.isInterstitialAdRequested);
  EXPECT_EQ(Prefs::Get(PrefKeys::FirstTimeAdShow), 0);
  cars().dDegisterRCCCar(0);

  // Loaded: shown, remembered, and the next one requested 3 s later.
  ads.isInterstitialAdRequested = false;
  ads.interstitial = service.Preload(eng::AdKind::Interstitial);
  Enter();
  EXPECT_FALSE(ads.isInterstitialLoaded());
  EXPECT_EQ(Prefs::Get(PrefKeys::FirstTimeAdShow), 1);
  Run(3.2);
  EXPECT_TRUE(ads.isInterstitialAdRequested);
  cars().dDegisterRCCCar(0);

  // Never again, even in a new load of the scene.
  ads.interstitial = service.Preload(eng::AdKind::Interstitial);
  StartGameplay();
  Enter();
  EXPECT_TRUE(ads.isInterstitialLoaded());
}

TEST_F(CarEntry, HeadlightsToggleAndGoOffWhenThePlayerGetsOut) {
  StartWithLessonsDone();
  Enter();
  const glm::vec4 white{1.f, 1.f, 1.f, 1.f};
  cars().Lights();
  EXPECT_TRUE(cars().lights);
  for (const auto& light : refs().HeadLights) EXPECT_TRUE(light->activeSelf());
  EXPECT_NEAR(refs().LightButton->color.g, 230.f / 255.f, 1e-5f);
  EXPECT_NEAR(refs().LightButton->color.r, 1.f / 255.f, 1e-5f);
  cars().Lights();
  EXPECT_FALSE(cars().lights);
  for (const auto& light : refs().HeadLights) EXPECT_FALSE(light->activeSelf());
  EXPECT_EQ(refs().LightButton->color, white);

  cars().Lights();
  car().lowBeamHeadLightsOn = true;
  cars().dDegisterRCCCar(0);
  EXPECT_FALSE(cars().lights);
  EXPECT_FALSE(car().lowBeamHeadLightsOn);
  for (const auto& light : refs().HeadLights) EXPECT_FALSE(light->activeSelf());
  EXPECT_EQ(refs().LightButton->color, white);
}

TEST_F(CarEntry, TheDriversDoorGlowsUntilThePlayerSitsIn) {
  StartWithLessonsDone();
  // The driving lesson was done before this load, so the door glows from the start.
  StartGameplay();
  GlowingMaterial_Setting& glow = *cars().Door_Highlighter;
  EXPECT_TRUE(glow.isGlowing());
  glow.Add_Glowing();  // a second mark adds no second glow pass
  const auto& materials = glow.all_Renders.front()->materials;
  std::size_t passes = 0;
  for (const auto& m : materials) passes += m.isGlow() ? 1 : 0;
  EXPECT_EQ(passes, 1u);
  Enter();
  EXPECT_FALSE(glow.isGlowing());
}

TEST_F(CarEntry, ADoorIgnoresUseWhileSwingingAndFlipsOnceAtTheEnd) {
  StartWithLessonsDone();
  DoorOpen& boot = *car().gameObject().FindChild("BootLid")->GetComponent<DoorOpen>();
  ASSERT_FALSE(boot.isOpen);
  boot.PickUpItem();
  Run(0.5);
  boot.PickUpItem();  // mid-swing: ignored
  Run(DoorOpen::kSwingTime);
  EXPECT_TRUE(boot.isOpen);
  EXPECT_FALSE(boot.playDoorAnimation);
  EXPECT_FALSE(level().isPlayerInCar);  // only the driver's door seats the player
  // Getting in closes every open door.
  Enter();
  EXPECT_TRUE(boot.playDoorAnimation);
  Run(DoorOpen::kSwingTime + 0.1);
  EXPECT_FALSE(boot.isOpen);
}

}  // namespace
