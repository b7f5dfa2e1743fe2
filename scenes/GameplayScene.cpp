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
#include "platform/render/Light.h"
#include "quests/QuestsManager.h"
#include "scenes/CampBuild.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchControls.h"
#include "scenes/CarBuild.h"
#include "scenes/DrivingControlsBuild.h"
#include "scenes/FxBuild.h"
#include "scenes/HudBuild.h"
#include "scenes/HuntBuild.h"
#include "scenes/LiftBuild.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PanelsBuild.h"
#include "scenes/QuestBuild.h"
#include "scenes/ShopBuild.h"
#include "scenes/TutorialHintsBuild.h"
#include "scenes/ServicesBuild.h"
#include "scenes/TutorialBuild.h"
#include "scenes/UiBuild.h"
#include "scenes/world/RoadBuild.h"
#include "scenes/world/StationBuild.h"
#include "scenes/RefillMeterBuild.h"
#include "stations/RefuelingManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace scenes {

namespace {

using eng::GameObject;
using Obj = eng::Ref<GameObject>;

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
  // Two spot lights down the road ahead, a little dipped, so the road is lit at night.
  GameObject& lights = Child(car, "HeadLights", {0.f, 0.6f, 2.2f});
  for (auto [name, x] : {std::pair{"HeadLight_L", -0.62f}, std::pair{"HeadLight_R", 0.62f}}) {
    GameObject& light = Child(lights, name, {x, 0.f, 0.f});
    light.transform().SetLocalRotation(glm::angleAxis(glm::radians(6.f), glm::vec3(1.f, 0.f, 0.f)));
    auto& beam = light.AddComponent<eng::Light>();
    beam.type = eng::LightType::Spot;
    beam.color = {1.f, 0.95f, 0.82f, 1.f};
    beam.intensity = 2.2f;
    beam.range = 45.f;
    beam.spotAngle = 50.f;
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

void BuildOnFootControls(GameObject& hudLayer, ReferenceManager& refs, UIManager& ui) {
  using namespace ui;
  GameObject& fps = Stretched(hudLayer, "FpsCanvas");
  refs.FpsCanvas = &fps;
  GameObject& joystick = Element(fps, "Joystick", {120.f, 120.f}, {260.f, 260.f}, kBottomLeft);
  AddImage(joystick, {1.f, 1.f, 1.f, 0.25f}, "circle");
  GameObject& knob = Element(joystick, "Inner", {0.f, 0.f}, {110.f, 110.f});
  AddImage(knob, {1.f, 1.f, 1.f, 0.6f}, "knob");
  ui.joystick = &joystick;
  ui.JoystickInnerPart = &knob;
  // A finger or the mouse on the stick walks, as the keys do.
  auto& stick = joystick.AddComponent<eng::TouchJoystick>();
  stick.knob = knob.GetComponent<eng::RectTransform>();

  ui.ActionButton = &Button(fps, "ActionButton", "JUMP", {-60.f, 60.f}, {150.f, 150.f}, kBottomRight).gameObject();
  ui.ActionButton->AddComponent<eng::TouchButton>().control = std::string(eng::controls::kJump);
  ui.UseButton = &Button(fps, "UseButton", "USE", {-240.f, 160.f}, {150.f, 150.f}, kBottomRight).gameObject();
  ui.UseButton->SetActive(false);  // shown while the use ray hits something usable
  ui.UseButton->AddComponent<eng::TouchButton>().control = std::string(eng::controls::kUse);
  ui.FireButton = &Button(fps, "FireButton", "FIRE", {-60.f, 240.f}, {150.f, 150.f}, kBottomRight).gameObject();
  ui.FireButton->SetActive(false);
  ui.FireButton->AddComponent<eng::TouchButton>().control = "Fire";
  ui.ThrowButton = &Button(fps, "ThrowButton", "THROW", {-240.f, 340.f}, {150.f, 110.f}, kBottomRight).gameObject();
  ui.ThrowButton->SetActive(false);
  ui.WeaponsButton = &Button(fps, "WeaponsButton", "WEAPONS", {-60.f, 420.f}, {150.f, 90.f}, kBottomRight).gameObject();
  ui.WeaponsButton->SetActive(false);
  // Above the throw button, in the column of on-foot buttons: the middle of the bottom edge stays free
  // for the welcome-back banner.
  ui.GetInCarButton = &Button(fps, "GetInCarButton", "GET IN", {-240.f, 460.f}, {170.f, 110.f}, kBottomRight).gameObject();
  ui.GetInCarButton->SetActive(false);

  GameObject& crossHair = Element(fps, "CrossHair", {0.f, 0.f}, {24.f, 24.f});
  AddImage(crossHair, kWhite, "crosshair");
  refs.crossHair = &crossHair;
}

void BuildPanels(const ui::UiLayers& layers, const GameplayValues& values, GameplayScene& s) {
  using namespace ui;
  ReferenceManager& refs = *s.references;
  UIManager& ui = *s.ui;
  GameObject& panels = *layers.panels;
  // The instruction strip across the top of the screen, under the buttons; in the hint layer, so
  // that every panel that opens over the game covers it.
  GameObject& instruction = Element(*layers.hints, "InstructionPanel", {0.f, -kInstructionStripTop},
                                    kInstructionStripSize, kTop);
  AddImage(instruction, {0.f, 0.f, 0.f, 0.6f}, "rounded");
  Label(instruction, "Text", "", {0.f, 0.f}, kInstructionStripSize - glm::vec2(40.f, 8.f), kCenter, 40.f);
  instruction.SetActive(false);
  ui.instructionPanel = &instruction;
  // The store, the upgrade panel and the cash labels: over the strip, under the pop-up that their
  // refusals open and under the pause and game-over panels.
  BuildShop(layers, values, s);

  // Play-state panels (pause, settings, game over) and the shared pop-up: scenes/PanelsBuild.cpp.
  BuildPlayStatePanels(panels, ui);
  ui.weaponSelectionPanel = &Panel(panels, "WeaponSelectionPanel", "WEAPONS");

  BuildPopUp(*layers.popUps, ui);

  if (RefuelingManager* meter = RefuelingManager::Instance()) BuildRefillMeter(panels, ui, *meter);

  ui.tutorialUIPanel = &Stretched(panels, "TutorialUIPanel");
  ui.tutorialUIPanel->SetActive(false);
  for (auto [field, name] : {std::pair{&ui.QuestCompletePanel, "QuestCompletePanel"},
                             std::pair{&ui.QuestCompletePanel_Hunger, "QuestCompletePanel_Hunger"}}) {
    GameObject& p = Panel(panels, name, "QUEST COMPLETE");
    Label(p, "Line1", "", {0.f, 60.f}, {1200.f, 70.f});
    Label(p, "Line2", "", {0.f, -20.f}, {1200.f, 70.f});
    Label(p, "Reward", "", {0.f, -120.f}, {1200.f, 70.f});
    *field = &p;
  }

  GameObject& camp = Panel(panels, "CampSleepPanel", "");
  camp.GetComponent<eng::Image>()->color = {0.f, 0.f, 0.f, 128.f / 255.f};
  ui.CampSleepPanel = &camp;
  // The driving-mode picker is built with the driving controls.

  BuildWelcomeBack(*layers.hints, ui);
  BuildMoreGames(panels, ui);
  // The quest panel, its pop-up and the completion panel (scenes/QuestBuild.cpp), over the
  // welcome-back banner that may still be up when they open.
  BuildQuestUi(layers, s);
}

}  // namespace

GameplayScene BuildGameplayScene(eng::Engine& engine, const GameplayValues& values) {
  GameplayScene s;
  GameObject& root = engine.CreateObject("Gameplay");
  s.root = &root;
  BuildManagers(root, values, s);
  BuildLevelHelpers(*s.managers, *s.level, *s.ui, *s.references);
  BuildServices(engine, root);
  ApplyAdvertValues(*s.level);
  BuildSoundManager(root, "SfxVolume");  // the car's sounds play through the effects mixer volume
  ReferenceManager& refs = *s.references;
  UIManager& ui = *s.ui;

  // The world.
  BuildPlayer(root, refs);
  s.playerCar = &BuildCar(root, refs, values.car);
  s.carManager->playerCar = s.playerCar;
  BuildCarEffects(*s.playerCar);
  BuildCarFillers(*s.playerCar);
  BuildHandCans(root, refs);
  BuildRefuelingManager(*s.managers);
  BuildWorld(root, refs);
  BuildDayAndNight(s);
  const hunt::AnimalTemplates animals = hunt::BuildHunting(root, *s.managers, refs);
  // The endless road: four recycled chunks; a bad value is reported by name and leaves the road out.
  s.road = BuildRoad(engine, root, *s.carManager);
  BuildLift(root, *s.playerCar, *s.carManager, *s.level);  // scenes/LiftBuild.cpp
  for (GameObject* animal : {animals.deer, animals.boar}) AddAnimalTemplate(s.road, *animal);

  // The user interface.
  GameObject& canvas = ui::Canvas(engine, "GameCanvas", 0);
  s.canvas = &canvas;
  const ui::UiLayers layers = ui::Layers(canvas);
  BuildHud(layers, refs, ui);
  BuildOnFootControls(*layers.hud, refs, ui);
  BuildDrivingControls(layers, s);
  BuildPanels(layers, values, s);
  BuildTutorial(s);  // scenes/TutorialBuild.cpp: the lessons' rings, zones and station triggers
  BuildTutorialHints(layers, s);
  refs.touchControlsCanvas = &ui::Canvas(engine, "TouchControlsCanvas", 10);
  BuildAdvertPanel(engine);
  BuildCamp(s);  // scenes/CampBuild.cpp
  return s;
}

}  // namespace scenes
