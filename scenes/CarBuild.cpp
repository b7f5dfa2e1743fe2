#include "scenes/CarBuild.h"

#include <string>

#include "foundation/ReferenceManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleSceneManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarBootSpace.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/CockpitGauges.h"
#include "vehicle/DriverIk.h"
#include "vehicle/RCCCarHandler.h"
#include "world/DoorOpen.h"
#include "world/GlowingMaterial_Setting.h"

namespace scenes {

namespace {

using eng::GameObject;

// The car's body box (the controller's own collider has the same size).
constexpr glm::vec3 kBodySize{1.8f, 0.9f, 4.2f};
// The body model's floor below the car's origin.
constexpr float kBodyModelDrop = -0.72f;
// Side doors: hinged at the front edge, 1 m long, their bottom this far below the car's origin.
constexpr float kDoorHingeX = eng::meshes::kCarDoorHingeX;
constexpr float kDoorHingeY = -0.45f;
constexpr float kDoorHingeZ = eng::meshes::kCarDoorHingeZ;
constexpr glm::vec3 kDoorBox{0.1f, 1.5f, 1.0f};
constexpr glm::vec3 kDoorBoxCentre{0.f, 0.8f, -0.5f};
// The bonnet panel, from its hinge at the nose back to the windscreen; just above the lids (their
// tops at 0.5).
constexpr glm::vec3 kBonnetHinge{0.f, 0.505f, 2.1f};
constexpr glm::vec3 kBonnetSize{1.7f, 0.04f, 1.0f};
constexpr glm::vec3 kOldBonnetHinge{0.f, 0.45f, 2.1f};
constexpr float kBonnetSkin = 0.002f;
constexpr glm::vec4 kPanelPaint{0.85f, 0.3f, 0.2f, 1.f};  // the body's paint

GameObject& Child(GameObject& parent, std::string name, glm::vec3 localPosition = {0.f, 0.f, 0.f}) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(localPosition);
  return go;
}

DoorOpen& Door(GameObject& car, const char* name, glm::vec3 hinge, DoorType type) {
  GameObject& go = Child(car, name, hinge);
  go.tag = "Usable";
  // A side door shows its own panel (it swings with the door); its model stands on the body
  // model's floor. The lids are part of the body model.
  if (type == DoorType::CarDoor) {
    eng::AddMesh(Child(go, "Model", {0.f, kBodyModelDrop - hinge.y, 0.f}), hinge.x > 0.f ? "car_door_right" : "car_door");
  }
  auto& box = go.AddComponent<eng::BoxCollider>(kDoorBox);
  box.SetCenter(kDoorBoxCentre);
  DoorOpen& door = go.AddComponent<DoorOpen>();
  door.doorTyp = type;
  door.isCar = type == DoorType::CarDoor;
  return door;
}

// The bonnet: a flat panel over the engine bay's two lids, hinged at the car's nose, so that the
// lids are reached only with it open. It lies on the top of the car's hull box, like the lids: the
// use ray meets the hull before anything drawn lower. Its back edge swings up to 75 degrees within
// the swing's 2 s, so the open panel stands at the nose, out of the way of a player at the side or
// the driver's door, and it lies flat again when closed.
//
// The car's mass and balance come from its solid parts, and its handling was tuned with the
// bonnet's old upright slab: that slab stays, shut, exactly where it was (using it uses the bonnet),
// and the panel the player aims at is a skin of next to no volume, so the car drives as before.
DoorOpen& Bonnet(GameObject& car) {
  GameObject& go = Child(car, "Bonnet", kBonnetHinge);
  go.tag = "Usable";
  const glm::vec3 centre{0.f, kBonnetSize.y * 0.5f, -kBonnetSize.z * 0.5f};
  GameObject& panel = Child(go, "Model", centre);
  eng::MeshRenderer& look = eng::AddMesh(panel, "box");
  panel.transform().SetLocalScale(kBonnetSize);
  for (auto& m : look.materials) m.color = kPanelPaint;
  auto& skin = go.AddComponent<eng::BoxCollider>(glm::vec3(kBonnetSize.x, kBonnetSkin, kBonnetSize.z));
  skin.SetCenter({0.f, kBonnetSize.y - kBonnetSkin * 0.5f, -kBonnetSize.z * 0.5f});
  GameObject& ballast = Child(go, "Ballast", kOldBonnetHinge - kBonnetHinge);
  ballast.tag = "Usable";
  ballast.AddComponent<eng::BoxCollider>(kDoorBox).SetCenter(kDoorBoxCentre);
  DoorOpen& door = go.AddComponent<DoorOpen>();
  door.doorTyp = DoorType::CarTrunk;
  door.isCarTrunk = true;
  door.doorDiraction = 1.f;  // back edge up
  door.doorFinalYOpenPos = 75.f;
  door.doorFinalYClosePos = 0.f;
  door.speed = 2.5f;
  return door;
}

// The engine bay under the bonnet, drawn only: the body model's own bonnet lies well below the hull
// box's top, where the lids and the bonnet panel must sit for the use ray to reach them, so the bay
// is filled up to the lids' seat and the panel lies flush on it. No collider, so no mass.
constexpr float kBayTop = 0.44f;                              // the lids' seat
constexpr float kBayBottom = 0.78f + kBodyModelDrop;          // the body model's bonnet top
constexpr float kBayBack = 0.75f, kBayFront = 2.0f;           // windscreen foot to the nose
void EngineBay(GameObject& car) {
  GameObject& bay = Child(car, "EngineBay", {0.f, (kBayTop + kBayBottom) * 0.5f, (kBayBack + kBayFront) * 0.5f});
  eng::MeshRenderer& look = eng::AddMesh(bay, "box");
  bay.transform().SetLocalScale({1.78f, kBayTop - kBayBottom, kBayFront - kBayBack});
  for (auto& m : look.materials) m.color = kPanelPaint;
}

// A lid or cap: a small usable box.
GameObject& Lid(GameObject& car, const char* name, glm::vec3 at, glm::vec3 size) {
  GameObject& go = Child(car, name, at);
  go.AddComponent<eng::BoxCollider>(size);
  return go;
}

// The cockpit view: the driver's eyes over the seat (the driver sits on the right), looking a little
// down so that the dials show above the driving screen's speed text; nothing of the cockpit is nearer
// the eyes than the near clip plane.
constexpr glm::vec3 kDriverEyes{0.35f, 0.5f, -0.2f};
constexpr float kCockpitPitch = 6.f;
constexpr float kCockpitNearClipPlane = 0.25f;

// The dashboard, the dials with their needles and the steering wheel, in the body model's space; shown
// by the car camera in its cockpit view only.
GameObject& BuildCockpit(GameObject& car, CarController& controller) {
  namespace m = eng::meshes;
  GameObject& cockpit = Child(car, "Cockpit", {0.f, kBodyModelDrop, 0.f});
  eng::AddMesh(cockpit, "car_cockpit");
  auto& gauges = cockpit.AddComponent<CockpitGauges>();
  gauges.car = &controller;
  GameObject& wheel = Child(cockpit, "SteeringWheel", m::kCockpitSteeringCentre);
  wheel.transform().SetLocalEulerAngles({-m::kCockpitSteeringTilt, 0.f, 0.f});
  eng::AddMesh(wheel, "car_steering_wheel");
  gauges.steeringWheel = &wheel;
  auto needle = [&](const char* name, const m::CockpitDial& dial) {
    GameObject& go = Child(cockpit, name, dial.centre - glm::vec3(0.f, 0.f, m::kCockpitNeedleLift));
    go.transform().SetLocalScale(glm::vec3(dial.radius * 0.85f));
    eng::AddMesh(go, "gauge_needle");
    return &go;
  };
  gauges.speedNeedle = needle("SpeedNeedle", m::kCockpitSpeedometer);
  gauges.fuelNeedle = needle("FuelNeedle", m::kCockpitFuelGauge);
  gauges.engineOilNeedle = needle("EngineOilNeedle", m::kCockpitEngineOilGauge);
  gauges.coolantNeedle = needle("CoolantNeedle", m::kCockpitCoolantGauge);
  cockpit.SetActive(false);  // the car camera shows it in its cockpit view
  return cockpit;
}

}  // namespace

void BuildPlayerParts(GameObject& player, GameObject& look) {
  player.AddComponent<eng::CapsuleCollider>(0.4f, 1.8f);
  player.AddComponent<eng::Rigidbody>().isKinematic = true;
  auto& fps = player.AddComponent<eng::FirstPersonController>();
  fps.cameraObject = &look;
  // The player hears through the first-person camera while on foot.
  if (GameObject* camera = look.child(0)) camera->AddComponent<eng::AudioListener>();
}

void BuildCarParts(GameObject& root, CarController& controller, GameObject& carCamera, ReferenceManager& refs) {
  GameObject& car = controller.gameObject();
  RCCCarHandler& handler = car.AddComponent<RCCCarHandler>();
  handler.AllAudioSources = controller.allAudioSources;

  // What the player sees of the car: the body shell (its mesh stands on the ground at y 0, the
  // car's origin is the middle of its body) and a wheel model that the simulation turns and spins.
  eng::AddMesh(Child(car, "BodyModel", {0.f, kBodyModelDrop, 0.f}), "car_body");
  for (std::size_t i = 0; i < controller.wheels.size(); ++i) {
    GameObject& wheel = Child(car, "WheelModel" + std::to_string(i));
    eng::AddMesh(wheel, "car_wheel");
    controller.wheels[i].visual = &wheel;
  }

  // Body collider with the part that only matters on foot as its first child.
  GameObject& body = Child(car, "CarBody");
  auto& bodyBox = body.AddComponent<eng::BoxCollider>(kBodySize);
  bodyBox.SetIsTrigger(true);
  Child(body, "OnFootParts");
  handler.carBodyMesh = &bodyBox;

  // Doors: [2] is the driver's (right-hand side, facing the player's start), which seats the player.
  DoorOpen& passenger = Door(car, "PassengerDoor", {-kDoorHingeX, kDoorHingeY, kDoorHingeZ}, DoorType::CarDoor);
  DoorOpen& boot = Door(car, "BootLid", {0.f, 0.45f, -2.1f}, DoorType::CarTrunk);
  boot.isCar = false;
  boot.isCarTrunk = true;
  boot.doorDiraction = -1.f;
  DoorOpen& driver = Door(car, kDriverDoorName, {kDoorHingeX, kDoorHingeY, kDoorHingeZ}, DoorType::CarDoor);
  driver.isEnterinCar = true;
  driver.doorDiraction = -1.f;  // swings out to the right
  DoorOpen& bonnet = Bonnet(car);
  EngineBay(car);
  for (DoorOpen* d : {&passenger, &boot, &driver, &bonnet}) handler.openableDoor.emplace_back(d);

  // The fillers; their use, glow and close-up cameras: scenes/world/StationBuild.cpp.
  handler.fuelCork = &Lid(car, "FuelCork", {-0.92f, 0.2f, -1.4f}, {0.1f, 0.2f, 0.2f});
  handler.coolantCork = &Lid(car, "WaterLid", {0.3f, 0.47f, 1.6f}, {0.15f, 0.06f, 0.15f});
  handler.engineOilCork = &Lid(car, "EngineoilLid", {-0.3f, 0.47f, 1.6f}, {0.15f, 0.06f, 0.15f});

  // The glow that tells the player the driver's door is next.
  auto& glow = driver.gameObject().AddComponent<GlowingMaterial_Setting>();
  glow.all_Renders.emplace_back(driver.gameObject().GetComponentInChildren<eng::MeshRenderer>());

  // The boot: a trigger that stows usable cans, with the boot's own copy of each can kind.
  GameObject& bootSpace = Child(car, "BootSpace", {0.f, 0.1f, -1.7f});
  bootSpace.AddComponent<eng::BoxCollider>(glm::vec3(1.4f, 0.6f, 0.7f)).SetIsTrigger(true);
  bootSpace.AddComponent<CarBootSpace>()._rCCCarHandler = &handler;
  GameObject& items = Child(bootSpace, "BootItems");
  const float x[] = {-0.4f, 0.f, 0.4f};
  int i = 0;
  for (const char* name : {"CoolantCan", "EngineOilCan", "GasolineCan"}) {  // pickable indices 0, 1, 2
    GameObject& can = Child(items, name, {x[i++], 0.f, 0.f});
    eng::AddMesh(can, "can");
    can.SetActive(false);
    handler.bootObjects.emplace_back(&can);
  }

  // The driver, hands on the wheel and feet on the pedals; hidden until the player sits in.
  GameObject& seat = Child(car, "Driver", {0.35f, -0.1f, 0.1f});
  DriverIk& ik = seat.AddComponent<DriverIk>();
  GameObject& wheel = Child(car, "SteeringWheel", {0.35f, 0.25f, 0.6f});
  ik.ikPoints.rightHand = &Child(wheel, "GripR", {0.18f, 0.f, 0.f});
  ik.ikPoints.leftHand = &Child(wheel, "GripL", {-0.18f, 0.f, 0.f});
  GameObject& pedals = Child(car, "Pedals", {0.35f, -0.35f, 1.0f});
  ik.ikPoints.rightFoot = &Child(pedals, "Gas", {0.1f, 0.f, 0.f});
  ik.ikPoints.leftFoot = &Child(pedals, "Brake", {-0.1f, 0.f, 0.f});
  ik.limbs.rightHand = &Child(seat, "RightHand");
  ik.limbs.leftHand = &Child(seat, "LeftHand");
  ik.limbs.rightFoot = &Child(seat, "RightFoot");
  ik.limbs.leftFoot = &Child(seat, "LeftFoot");
  seat.SetActive(false);
  handler.carDriver = &seat;

  handler.playerOutPosition = &Child(car, "PlayerOutPosition", {2.1f, 0.1f, 0.4f});

  GameObject& cockpit = BuildCockpit(car, controller);

  // The car camera on its rig; its listener (first child of the first child) starts off.
  auto& camera = carCamera.AddComponent<eng::VehicleCamera>();
  camera.playerCar = &controller;
  camera.hiddenInCockpit = &seat;
  camera.shownInCockpit = &cockpit;
  camera.fpsOffset = kDriverEyes;
  camera.fpsPitch = kCockpitPitch;
  camera.fpsNearClipPlane = kCockpitNearClipPlane;
  if (GameObject* lens = carCamera.child(0); lens && lens->child(0)) {
    lens->child(0)->AddComponent<eng::AudioListener>().SetEnabled(false);
  }
  refs.activePlayerCamera = &camera;
  root.CreateChild("VehicleSceneManager").AddComponent<eng::VehicleSceneManager>().activePlayerCamera = &camera;

  if (GameObject* cars = root.FindChild("Managers/CarManager")) {
    if (auto* manager = cars->GetComponent<CarManager>()) manager->Door_Highlighter = &glow;
  } else {
    eng::log::Error("BuildCarParts: no Managers/CarManager; the driver's door will not glow");
  }

  // The tutorial's handles on the car parts it makes usable one step at a time.
  GameObject* managers = root.FindChild("Managers");
  GameObject& tutorialObject = (managers ? *managers : root).CreateChild("TutorialsManager");
  auto& tutorial = tutorialObject.AddComponent<TutorialsManager>();
  tutorial.frontBonnet = &bonnet.gameObject();
  tutorial.bonnet = &bonnet.gameObject();
  tutorial.Door = &driver.gameObject();
  tutorial.WaterLid = handler.coolantCork;
  tutorial.EngineOilLid = handler.engineOilCork;
  tutorial.GasolinePoint = handler.fuelCork;
  tutorial.bootspace = &boot.gameObject();
}

}  // namespace scenes
