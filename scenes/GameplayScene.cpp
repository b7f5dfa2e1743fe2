#include "scenes/GameplayScene.h"

#include <string>
#include <vector>

#include "economy/ShopManager.h"
#include "foundation/ConstantsManager.h"
#include "foundation/ReferenceManager.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "quests/QuestsManager.h"
#include "scenes/CarBuild.h"
#include "scenes/DrivingControlsBuild.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PanelsBuild.h"
#include "scenes/QuestBuild.h"
#include "scenes/ShopBuild.h"
#include "scenes/UiBuild.h"
#include "scenes/world/RoadBuild.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace scenes {

namespace {

using eng::GameObject;
using Obj = eng::Ref<GameObject>;

// The tutorial's pointing hands.
constexpr glm::vec4 kHintColor{1.f, 0.86f, 0.25f, 0.95f};

// Gauge colours of the driving screen.
constexpr glm::vec4 kFuelColor{0.95f, 0.75f, 0.15f, 1.f};
constexpr glm::vec4 kOilColor{0.55f, 0.35f, 0.12f, 1.f};
constexpr glm::vec4 kCoolantColor{0.2f, 0.6f, 0.95f, 1.f};
constexpr glm::vec4 kXpColor{0.45f, 0.85f, 0.35f, 1.f};

template <class M>
M& Manager(GameObject& managers) {
  GameObject& go = managers.CreateChild(eng::TypeInfo::Of<M>().name());
  return go.AddComponent<M>();
}

GameObject& Child(GameObject& parent, std::string name, glm::vec3 localPosition = {0.f, 0.f, 0.f}) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(localPosition);
  return go;
}

// ---- managers: one object each under Gameplay/Managers, named after its component

void BuildManagers(GameObject& root, const GameplayValues& values, GameplayScene& s) {
  GameObject& managers = Child(root, "Managers");
  s.managers = &managers;
  s.constants = &Manager<ConstantsManager>(managers);
  s.saves = &Manager<SaveAndLoadDataManager>(managers);
  s.saves->savedKeyText = values.saveKeyText;
  s.references = &Manager<ReferenceManager>(managers);
  s.ui = &Manager<UIManager>(managers);
  s.level = &Manager<LevelManager>(managers);
  s.carManager = &Manager<CarManager>(managers);
  s.shop = &Manager<ShopManager>(managers);
  s.shop->maintenanceItems = values.maintenanceItems;
  s.shop->weaponItems = values.weaponItems;
  s.shop->campItems = values.campItems;
  s.quests = &Manager<QuestsManager>(managers);
  s.quests->Quests = values.quests;
}

// ---- world

// Layer of the weapons and items in the player's hands, drawn by the weapon camera alone.
constexpr int kHeldItemLayer = 10;

void BuildPlayer(GameObject& root, ReferenceManager& refs) {
  GameObject& player = Child(root, "FpsPlayer", {0.f, 1.f, -6.f});
  player.tag = "Player";
  GameObject& look = Child(player, "PlayerCamera", {0.f, 0.7f, 0.f});
  GameObject& camera = Child(look, "FirstPersonCamera");  // child 0 of PlayerCamera
  eng::Camera& lens = camera.AddComponent<eng::Camera>();
  lens.farClipPlane = 600.f;  // the quests lengthen it at night
  GameObject& weaponCamera = Child(camera, "PlayerWeaponCamera");
  eng::Camera& weaponLens = weaponCamera.AddComponent<eng::Camera>();
  weaponLens.depth = 1.f;  // drawn over the world
  weaponLens.clearFlags = eng::CameraClearFlags::Depth;
  // The weapon camera draws only what is held, over the world; the world camera leaves it out.
  weaponLens.cullingMask = 1 << kHeldItemLayer;
  lens.cullingMask = ~(1 << kHeldItemLayer);
  GameObject& weapons = Child(camera, "fpsWeapons", {0.3f, -0.3f, 0.5f});
  GameObject& pickUps = Child(camera, "PickUpObjects", {0.25f, -0.35f, 0.55f});
  // Child n is the hand item with pickable index n; all hidden until something is in the hand.
  for (const char* item : {"CoolantCan", "EngineOilCan", "GasolineCan", "Camp"}) {
    Child(pickUps, item).SetActive(false);
  }
  refs.FpsPlayer = &player;
  refs.PlayerCamera = &look;
  refs.playerCamera = &lens;
  refs.PlayerWeaponCamera = &weaponCamera;
  refs.fpsWeapons = &weapons;
  refs.PickUpObjects = &pickUps;
  BuildPlayerParts(player, look);
}

CarController& BuildCar(GameObject& root, ReferenceManager& refs, const GameplayValues::CarConsumption& tune) {
  GameObject& car = Child(root, "PlayerCar", {3.f, 0.9f, 0.f});
  car.transform().SetEulerAngles({0.f, 90.f, 0.f});  // facing down the road (+X)
  car.AddComponent<eng::Rigidbody>().mass = 1400.f;
  car.AddComponent<eng::BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f));
  // Road-side triggers (respawn points, hitch-hiker stops) know the player's car by its "Pick"
  // collider; the car's own tag changes as the player gets in and out.
  GameObject& pick = Child(car, "PickCollider");
  pick.tag = "Pick";
  pick.AddComponent<eng::BoxCollider>(glm::vec3(1.8f, 0.9f, 4.2f)).SetIsTrigger(true);
  CarController& controller = car.AddComponent<CarController>();
  controller.SetStandardWheels();
  controller.useFuelConsumption = tune.useFuelConsumption;
  controller.fuelTankCapacity = tune.fuelTankCapacity;
  controller.engineOilAmount = tune.engineOilAmount;
  controller.waterCoolentAmount = tune.waterCoolentAmount;
  controller.useEngineHeat = tune.useEngineHeat;
  controller.engineCoolingWaterThreshold = tune.engineCoolingWaterThreshold;
  controller.engineHeatRate = tune.engineHeatRate;
  controller.engineCoolRate = tune.engineCoolRate;
  controller.maxAcceleration = tune.maxAcceleration;
  controller.maximumDamage = tune.maximumDamage;
  controller.minimumCollisionForce = tune.minimumCollisionForce;
  GameObject& lights = Child(car, "HeadLights", {0.f, 0.6f, 2.2f});
  for (const char* name : {"HeadLight_L", "HeadLight_R"}) {
    GameObject& light = Child(lights, name);
    light.SetActive(false);
    refs.HeadLights.push_back(&light);
  }
  // The car camera: its audio listener is the first child of its first child.
  GameObject& carCamera = Child(root, "CarCamera", {3.f, 2.5f, -6.f});
  GameObject& lens = Child(carCamera, "Camera");
  lens.AddComponent<eng::Camera>();
  Child(lens, "AudioListener");
  carCamera.SetActive(false);  // the player starts on foot
  BuildCarParts(root, controller, carCamera, refs);
  return controller;
}

void BuildWorld(GameObject& root, ReferenceManager& refs) {
  refs.DayAndNightController = &Child(root, "DayAndNight");
  GameObject& effects = Child(root, "Effects");
  GameObject& outline = Child(effects, "OutlineAnim");
  outline.SetActive(false);
  GameObject& blood = Child(effects, "BloodParticle");
  blood.SetActive(false);
  refs.outlineAnimObject = &outline;
  refs.bloodParticle = &blood;
}

// ---- user interface

void BuildHud(GameObject& canvas, ReferenceManager& refs, UIManager& ui) {
  using namespace ui;
  GameObject& hud = Stretched(canvas, "Hud");

  // Gauges, distance and speed, top left.
  ui.gasolineFillBar = &FillBar(hud, "GasolineBar", {40.f, -40.f}, {320.f, 28.f}, kFuelColor, kTopLeft);
  ui.engineOilFillBar = &FillBar(hud, "EngineOilBar", {40.f, -80.f}, {320.f, 28.f}, kOilColor, kTopLeft);
  ui.waterFillBar = &FillBar(hud, "CoolantBar", {40.f, -120.f}, {320.f, 28.f}, kCoolantColor, kTopLeft);
  ui.milesText = &Label(hud, "MilesText", "0.0 mi", {40.f, -160.f}, {320.f, 50.f}, kTopLeft, 32.f);
  ui.MPHMeter = &Label(hud, "MPHMeter", "0", {0.f, 30.f}, {480.f, 90.f}, kBottom, 60.f);

  // Cash and XP, top right.
  ui.gamePlayCoinsText = &Label(hud, "CoinsText", "0", {-40.f, -40.f}, {260.f, 60.f}, kTopRight, 40.f);
  ui.gamePlayXPText = &Label(hud, "XPText", "0", {-40.f, -100.f}, {260.f, 50.f}, kTopRight, 32.f);
  ui.xpFillBar = &FillBar(hud, "XPBar", {-40.f, -150.f}, {260.f, 18.f}, kXpColor, kTopRight, 0.f);

  // Buttons along the top.
  ui.QuestButton = &Button(hud, "QuestButton", "QUESTS", {-420.f, -40.f}, {200.f, 80.f}, kTopRight).gameObject();
  GameObject& questIndicator = Element(*ui.QuestButton, "QuestAvailable", {-10.f, -10.f}, {36.f, 36.f}, kTopRight);
  AddImage(questIndicator, {0.9f, 0.2f, 0.2f, 1.f}, "dot");
  questIndicator.SetActive(false);
  refs.questPlayButton = &questIndicator;
  ui.StoreButton = &Button(hud, "StoreButton", "STORE", {-640.f, -40.f}, {200.f, 80.f}, kTopRight).gameObject();
  BuildPauseButton(hud);
  // Left of the pause button, which sits at the top centre between it and the store.
  ui.RewardedButton = &Button(hud, "RewardedButton", "FREE CASH", {-1080.f, -40.f}, {200.f, 80.f}, kTopRight).gameObject();
  ui.AdTimer = &Label(hud, "AdTimer", "", {0.f, -140.f}, {300.f, 50.f}, kTop).gameObject();
  ui.AdTimer->SetActive(false);
  ui.OfferLoading = &Label(hud, "OfferLoading", "Loading offer...", {0.f, -200.f}, {400.f, 50.f}, kTop).gameObject();
  ui.OfferLoading->SetActive(false);

  // The car's own controls (engine, forward/reverse, lights, get out) sit with the driving buttons.

  // Health, hunger and messages.
  ui.hitPointInfoText = &Label(hud, "HitPointInfoText", "100", {40.f, -220.f}, {200.f, 50.f}, kTopLeft, 32.f).gameObject();
  GameObject& hunger = Element(hud, "HungerBar", {40.f, -270.f}, {320.f, 24.f}, kTopLeft);
  FillBar(hunger, "Bar", {0.f, 0.f}, {320.f, 24.f}, {0.85f, 0.3f, 0.2f, 1.f});
  ui.hungerBarParent = &hunger;
  ui.lubricantTextPopUp = &Label(hud, "LubricantTextPopUp", "", {0.f, 200.f}, {1000.f, 70.f}, kCenter, 44.f).gameObject();
  ui.lubricantTextPopUp->SetActive(false);
  ui.HungerTextPopUp = &Label(hud, "HungerTextPopUp", "You are hungry!", {0.f, 130.f}, {1000.f, 70.f}, kCenter, 44.f)
                            .gameObject();
  ui.HungerTextPopUp->SetActive(false);
  GameObject& animalKill = Label(hud, "AnimalKillText", "", {0.f, 60.f}, {1000.f, 70.f}, kCenter, 44.f).gameObject();
  animalKill.SetActive(false);
  refs.animalKillText = &animalKill;

  // The upgrade hint arrow and its panel's closer.
  ui.NechyWalaArrow = &Button(hud, "UpgradeArrow", "UPGRADE", {40.f, 300.f}, {200.f, 80.f}, kBottomLeft).gameObject();
  ui.NechyWalaArrow->SetActive(false);

  // Tutorial cues.
  ui.JoystickHandAnimObj = &Element(hud, "JoystickHandAnim", {260.f, 200.f}, {120.f, 120.f}, kBottomLeft);
  AddImage(*ui.JoystickHandAnimObj, kHintColor, "icon_hand");
  ui.RotationAnimObject = &Element(hud, "RotationAnim", {-300.f, 300.f}, {160.f, 120.f}, kBottomRight);
  AddImage(*ui.RotationAnimObject, kHintColor, "icon_hand");
  for (GameObject* go : {ui.JoystickHandAnimObj.get(), ui.RotationAnimObject.get()}) go->SetActive(false);
  ui.Gas_Can = &Element(hud, "GasCan", {40.f, -330.f}, {80.f, 80.f}, kTopLeft);
  AddImage(*ui.Gas_Can, kFuelColor, "gas_can");
  ui.Gas_Can->SetActive(false);
}

void BuildOnFootControls(GameObject& canvas, ReferenceManager& refs, UIManager& ui) {
  using namespace ui;
  GameObject& fps = Stretched(canvas, "FpsCanvas");
  refs.FpsCanvas = &fps;
  GameObject& joystick = Element(fps, "Joystick", {120.f, 120.f}, {260.f, 260.f}, kBottomLeft);
  AddImage(joystick, {1.f, 1.f, 1.f, 0.25f}, "circle");
  GameObject& knob = Element(joystick, "Inner", {0.f, 0.f}, {110.f, 110.f});
  AddImage(knob, {1.f, 1.f, 1.f, 0.6f}, "knob");
  ui.joystick = &joystick;
  ui.JoystickInnerPart = &knob;

  ui.ActionButton = &Button(fps, "ActionButton", "JUMP", {-60.f, 60.f}, {150.f, 150.f}, kBottomRight).gameObject();
  ui.UseButton = &Button(fps, "UseButton", "USE", {-240.f, 160.f}, {150.f, 150.f}, kBottomRight).gameObject();
  ui.UseButton->SetActive(false);  // shown while the use ray hits something usable
  ui.FireButton = &Button(fps, "FireButton", "FIRE", {-60.f, 240.f}, {150.f, 150.f}, kBottomRight).gameObject();
  ui.FireButton->SetActive(false);
  ui.ThrowButton = &Button(fps, "ThrowButton", "THROW", {-240.f, 340.f}, {150.f, 110.f}, kBottomRight).gameObject();
  ui.ThrowButton->SetActive(false);
  ui.WeaponsButton = &Button(fps, "WeaponsButton", "WEAPONS", {-60.f, 420.f}, {150.f, 90.f}, kBottomRight).gameObject();
  ui.WeaponsButton->SetActive(false);
  ui.GetInCarButton = &Button(fps, "GetInCarButton", "GET IN", {-420.f, 160.f}, {170.f, 110.f}, kBottomRight).gameObject();
  ui.GetInCarButton->SetActive(false);

  GameObject& crossHair = Element(fps, "CrossHair", {0.f, 0.f}, {24.f, 24.f});
  AddImage(crossHair, kWhite, "crosshair");
  refs.crossHair = &crossHair;
}

void BuildPanels(GameObject& canvas, const GameplayValues& values, GameplayScene& s) {
  using namespace ui;
  ReferenceManager& refs = *s.references;
  UIManager& ui = *s.ui;
  // The instruction strip across the top of the screen; built first so that every panel that opens
  // over the game is drawn over it.
  GameObject& instruction = Element(canvas, "InstructionPanel", {0.f, -230.f}, {1300.f, 110.f}, kTop);
  AddImage(instruction, {0.f, 0.f, 0.f, 0.6f});
  Label(instruction, "Text", "", {0.f, 0.f}, {1260.f, 100.f}, kCenter, 40.f);
  instruction.SetActive(false);
  ui.instructionPanel = &instruction;
  // The store, the upgrade panel and the cash labels: over the strip, under the pop-up that their
  // refusals open and under the pause and game-over panels.
  BuildShop(canvas, values, s);

  // Play-state panels (pause, settings, game over) and the shared pop-up: scenes/PanelsBuild.cpp.
  BuildPlayStatePanels(canvas, ui);
  ui.weaponSelectionPanel = &Panel(canvas, "WeaponSelectionPanel", "WEAPONS");

  BuildPopUp(canvas, ui);

  GameObject& meter = Panel(canvas, "RefillMeterPanel", "");
  GameObject& dial = Element(meter, "Dial", {0.f, 60.f}, {520.f, 520.f});
  AddImage(dial, kWhite, "dial");
  Element(dial, "Needle", {0.f, 0.f}, {20.f, 240.f});
  Button(meter, "FuelButton", "HOLD", {0.f, -330.f}, {300.f, 130.f});
  ui.refillMeterPanel = &meter;

  ui.tutorialUIPanel = &Stretched(canvas, "TutorialUIPanel");
  ui.tutorialUIPanel->SetActive(false);
  for (auto [field, name] : {std::pair{&ui.QuestCompletePanel, "QuestCompletePanel"},
                             std::pair{&ui.QuestCompletePanel_Hunger, "QuestCompletePanel_Hunger"}}) {
    GameObject& p = Panel(canvas, name, "QUEST COMPLETE");
    Label(p, "Line1", "", {0.f, 60.f}, {1200.f, 70.f});
    Label(p, "Line2", "", {0.f, -20.f}, {1200.f, 70.f});
    Label(p, "Reward", "", {0.f, -120.f}, {1200.f, 70.f});
    *field = &p;
  }

  GameObject& camp = Panel(canvas, "CampSleepPanel", "");
  camp.GetComponent<eng::Image>()->color = {0.f, 0.f, 0.f, 128.f / 255.f};
  ui.CampSleepPanel = &camp;
  // The driving-mode picker is built with the driving controls.

  BuildWelcomeBack(canvas, ui);
  BuildMoreGames(canvas, ui);
  // The quest panel, its pop-up and the completion panel (scenes/QuestBuild.cpp), over the
  // welcome-back banner that may still be up when they open.
  BuildQuestUi(canvas, s);
}

}  // namespace

GameplayScene BuildGameplayScene(eng::Engine& engine, const GameplayValues& values) {
  GameplayScene s;
  GameObject& root = engine.CreateObject("Gameplay");
  s.root = &root;
  BuildManagers(root, values, s);
  BuildLevelHelpers(*s.managers, *s.level, *s.ui, *s.references);
  BuildSoundManager(root, "SfxVolume");  // the car's sounds play through the effects mixer volume
  ReferenceManager& refs = *s.references;
  UIManager& ui = *s.ui;

  // The world.
  BuildPlayer(root, refs);
  s.playerCar = &BuildCar(root, refs, values.car);
  s.carManager->playerCar = s.playerCar;
  BuildWorld(root, refs);
  BuildDayAndNight(s);
  // The endless road: four recycled chunks; a bad value is reported by name and leaves the road out.
  s.road = BuildRoad(engine, root, *s.carManager);

  // The user interface.
  GameObject& canvas = ui::Canvas(engine, "GameCanvas", 0);
  s.canvas = &canvas;
  BuildHud(canvas, refs, ui);
  BuildOnFootControls(canvas, refs, ui);
  BuildDrivingControls(canvas, s);
  BuildPanels(canvas, values, s);
  refs.touchControlsCanvas = &ui::Canvas(engine, "TouchControlsCanvas", 10);
  return s;
}

}  // namespace scenes
