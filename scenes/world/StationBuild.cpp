#include "scenes/world/StationBuild.h"

#include <memory>
#include <string>

#include "foundation/ReferenceManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "stations/FuelCorkInteraction.h"
#include "stations/GasPumpScript.h"
#include "stations/RefuelingManager.h"
#include "survival/AimReadOut.h"
#include "survival/Pickable.h"
#include "survival/PickupObjectBehaviour.h"
#include "vehicle/CarController.h"
#include "vehicle/CarFillerUse.h"
#include "vehicle/RCCCarHandler.h"
#include "world/DoorOpen.h"
#include "world/GlowingMaterial_Setting.h"

namespace scenes {

namespace {

using eng::GameObject;

GameObject& Child(GameObject& parent, std::string name, glm::vec3 at = glm::vec3(0.f)) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(at);
  return go;
}

eng::MeshRenderer& Model(GameObject& go, const char* mesh, glm::vec3 scale, glm::vec4 color) {
  eng::MeshRenderer& r = eng::AddMesh(go, mesh);
  go.transform().SetLocalScale(scale);
  for (auto& m : r.materials) m.color = color;
  return r;
}

GlowingMaterial_Setting& GlowOn(GameObject& go) {
  auto& glow = go.AddComponent<GlowingMaterial_Setting>();
  for (eng::MeshRenderer* r : go.GetComponentsInChildren<eng::MeshRenderer>(true)) glow.all_Renders.emplace_back(r);
  return glow;
}

// Held model size and world item of each can kind: 0 coolant bottle, 1 engine-oil can, 2 gasoline can.
struct CanKind {
  const char* name;
  const char* mesh;
  glm::vec3 scale;
  glm::vec4 color;
};
constexpr CanKind kCans[] = {
    {"CoolantCan", "can", {0.8f, 0.8f, 0.8f}, {0.2f, 0.55f, 0.95f, 1.f}},
    {"EngineOilCan", "can", {1.f, 1.f, 1.f}, {0.95f, 0.75f, 0.15f, 1.f}},
    {"GasolineCan", "jerrycan", {1.f, 1.f, 1.f}, {0.8f, 0.15f, 0.1f, 1.f}},
};

constexpr int kHoseSegments = 10;

// The shop's doorway in the station model's front wall (its face at z = -6, looking at the pumps):
// the opening's middle, width and height, standing on the forecourt.
constexpr glm::vec3 kDoorwayAt{2.f, 0.f, -6.f};
constexpr float kDoorwayWidth = 1.3f;
constexpr float kDoorwayHeight = 2.35f;
constexpr float kDoorThickness = 0.05f;

// The door leaf, hinged at its right-hand edge (the object's origin) and reaching left along -X, so
// that a positive turn about Y swings it out of the wall: a painted panel round a glass pane, a bar
// handle on either face by the free edge.
std::shared_ptr<const eng::Mesh> DoorLeafMesh() {
  const float w = kDoorwayWidth - 0.04f, h = kDoorwayHeight - 0.06f;
  eng::MeshBuilder mb("shop_door");
  mb.AddBox({-w * 0.5f, h * 0.5f, 0.f}, {w, h, kDoorThickness});
  mb.SetColor({1.6f, 2.f, 2.2f});  // the pane, lighter than the paint
  mb.AddBox({-w * 0.5f, h * 0.62f, 0.f}, {w * 0.7f, h * 0.55f, kDoorThickness + 0.01f});
  mb.SetColor({3.f, 3.f, 3.f});
  for (float side : {1.f, -1.f}) {
    mb.AddBox({-w + 0.12f, 1.f, side * (kDoorThickness * 0.5f + 0.02f)}, {0.04f, 0.35f, 0.03f});
  }
  return mb.Build();
}

}  // namespace

void BuildCarFillers(CarController& controller) {
  GameObject& car = controller.gameObject();
  RCCCarHandler* handler = car.GetComponent<RCCCarHandler>();
  if (!handler) return;
  struct Filler {
    GameObject* lid;
    CarFillerUse::Filler kind;
  };
  for (const Filler& f : {Filler{handler->fuelCork.get(), CarFillerUse::Filler::FuelCork},
                          Filler{handler->engineOilCork.get(), CarFillerUse::Filler::EngineOilLid},
                          Filler{handler->coolantCork.get(), CarFillerUse::Filler::CoolantLid}}) {
    if (!f.lid) continue;
    f.lid->tag = "Usable";
    GameObject& model = Child(*f.lid, "Model");
    Model(model, "cylinder", {0.12f, 0.03f, 0.12f}, {0.15f, 0.15f, 0.16f, 1.f});
    if (f.kind == CarFillerUse::Filler::FuelCork) {
      // The filler's flap rests a little ajar on its hinge; the handler turns the whole cork open.
      f.lid->AddComponent<FuelCorkInteraction>().corkObj = &model;
    }
    GlowOn(*f.lid);
    auto& use = f.lid->AddComponent<CarFillerUse>();
    use.handler = handler;
    use.filler = f.kind;
  }
  // The nozzle's seat in the filler, with the can-pouring visual as its child 1.
  GameObject& seat = Child(car, "GasPumpPosition", {-1.05f, 0.25f, -1.4f});
  Child(seat, "NozzleSeat");
  GameObject& pouring = Child(seat, "CanPouring");
  Model(pouring, "jerrycan", glm::vec3(0.8f), kCans[2].color);
  pouring.SetActive(false);
  handler->gasPumpPosition = &seat;

  // Close-up cameras: the filler from the car's left; the engine bay, child 0 coolant and child 1
  // engine-oil pouring visuals.
  GameObject& corkCam = Child(car, "FuelCorkCam", {-2.6f, 1.1f, -1.2f});
  corkCam.transform().SetLocalEulerAngles({20.f, 90.f, 0.f});
  auto& corkLens = corkCam.AddComponent<eng::Camera>();
  corkLens.depth = 2.f;
  handler->fuelCamDefultlayer = corkLens.cullingMask;
  handler->fuelCamWithoutGunlayer = corkLens.cullingMask & ~(1 << GasPumpScript::kGunLayer);
  corkCam.SetActive(false);
  handler->fuelCorkCam = &corkCam;

  GameObject& bayCam = Child(car, "EngineRefillCam", {0.f, 1.9f, 2.6f});
  bayCam.transform().SetLocalEulerAngles({45.f, 180.f, 0.f});
  bayCam.AddComponent<eng::Camera>().depth = 2.f;
  for (int i : {0, 1}) {
    const CanKind& k = kCans[i];
    GameObject& visual = Child(bayCam, std::string(k.name) + "Pouring", {i == 0 ? 0.25f : -0.25f, -0.25f, 1.1f});
    Model(visual, k.mesh, k.scale, k.color);
    visual.SetActive(false);
  }
  bayCam.SetActive(false);
  handler->engineRefillCam = &bayCam;

  // The boot's cans are world items that are hidden, not destroyed, when taken.
  for (std::size_t i = 0; i < handler->bootObjects.size(); ++i) {
    GameObject* can = handler->bootObjects[i].get();
    if (!can || can->GetComponent<Pickable>()) continue;
    can->tag = "Usable";
    can->AddComponent<eng::BoxCollider>(glm::vec3(0.25f, 0.35f, 0.25f)).SetIsTrigger(true);
    auto& p = can->AddComponent<Pickable>();
    p.pickableIndex = static_cast<int>(i);
    p.isCarBootObject = true;
    p.removeOnUse = false;
  }
}

void BuildHandCans(GameObject& root, ReferenceManager& refs) {
  GameObject* hand = refs.PickUpObjects.get();
  if (!hand) return;
  Child(root, "AimReadOut").AddComponent<AimReadOut>();
  GameObject& templates = Child(root, "ThrownCanTemplates");
  templates.SetActive(false);
  for (std::size_t i = 0; i < 3; ++i) {
    GameObject* held = hand->child(i);
    if (!held) continue;
    const CanKind& k = kCans[i];
    held->layer = GasPumpScript::kGunLayer;
    Model(*held, k.mesh, k.scale * 0.6f, k.color);
    auto& behaviour = held->AddComponent<PickupObjectBehaviour>();
    behaviour.quantity = i == 0 ? 2.f : i == 1 ? 4.f : 10.f;

    GameObject& item = Child(templates, std::string(k.name) + "Item");
    item.tag = "Usable";
    Model(item, k.mesh, k.scale, k.color);
    item.AddComponent<eng::BoxCollider>(glm::vec3(0.3f, 0.4f, 0.3f));
    item.AddComponent<eng::Rigidbody>().mass = 5.f;
    auto& p = item.AddComponent<Pickable>();
    p.pickableIndex = static_cast<int>(i);
    behaviour.dropableObj = &item;
  }
}

GasPumpScript& FitPump(GameObject& pump) {
  pump.tag = "Usable";
  GameObject& rest = Child(pump, "NozzleRest", {0.f, 1.1f, 0.32f});
  GameObject& nozzle = Child(rest, "PumpHandle");
  Model(Child(nozzle, "Model"), "cylinder", {0.07f, 0.24f, 0.07f}, {0.1f, 0.1f, 0.1f, 1.f});
  GlowOn(nozzle);
  // The hose's body where it hangs at rest; the drawn hose is the chain of segments the pump lays
  // from its outlet to wherever the nozzle is.
  GameObject& hose = Child(pump, "Hose", {0.f, 0.75f, 0.3f});
  auto& hoseCollider = hose.AddComponent<eng::CapsuleCollider>(0.05f, 0.8f);
  auto& gas = pump.AddComponent<GasPumpScript>();
  gas.hoseAnchor = &Child(pump, "HoseOutlet", {0.3f, 1.3f, 0.3f});
  GameObject& chain = Child(pump, "HoseChain");
  for (int i = 0; i < kHoseSegments; ++i) {
    GameObject& seg = Child(chain, "HoseSegment_" + std::to_string(i));
    // A square section is as round as a round one at a hose's thickness, for a quarter of the triangles.
    Model(seg, "box", glm::vec3(0.05f), {0.08f, 0.08f, 0.08f, 1.f});
    gas.hoseSegments.emplace_back(&seg);
  }
  gas.hoseGround = 0.02f;
  gas.actualTransform = &rest;
  gas.pumpHandle = &nozzle;
  gas.capsuleColliders.emplace_back(&hoseCollider);
  gas.speed = 6.f;  // a few metres in well under a second
  return gas;
}

DoorOpen& FitShopDoor(GameObject& station, float swingSpeed) {
  // The shop has no inside to walk into: behind the door is a dark doorway, not a hole in the wall.
  // Its face stands just proud of the model's painted door, which it covers.
  const glm::vec3 wall = kDoorwayAt;
  GameObject& doorway = Child(station, "ShopDoorway", wall + glm::vec3(0.f, kDoorwayHeight * 0.5f, 0.05f));
  Model(doorway, "box", {kDoorwayWidth, kDoorwayHeight, 0.02f}, {0.04f, 0.04f, 0.05f, 1.f});
  const glm::vec4 trim{0.95f, 0.95f, 0.93f, 1.f};
  for (float side : {-1.f, 1.f}) {
    GameObject& post = Child(station, side < 0.f ? "ShopDoorFrame_L" : "ShopDoorFrame_R",
                             wall + glm::vec3(side * (kDoorwayWidth * 0.5f + 0.05f), kDoorwayHeight * 0.5f + 0.05f, 0.08f));
    Model(post, "box", {0.1f, kDoorwayHeight + 0.1f, 0.12f}, trim);
  }
  GameObject& lintel = Child(station, "ShopDoorFrame_Top", wall + glm::vec3(0.f, kDoorwayHeight + 0.05f, 0.08f));
  Model(lintel, "box", {kDoorwayWidth + 0.3f, 0.1f, 0.12f}, trim);

  GameObject& door = Child(station, "ShopDoor", wall + glm::vec3(kDoorwayWidth * 0.5f - 0.01f, 0.03f, 0.13f));
  door.tag = "Usable";
  auto& leaf = door.AddComponent<eng::MeshRenderer>();
  leaf.mesh = DoorLeafMesh();
  leaf.materials = {eng::Material{"Paint", {0.16f, 0.3f, 0.36f, 1.f}}};
  DoorOpen& open = door.AddComponent<DoorOpen>();
  open.doorTyp = DoorType::HomeDoor;
  open.speed = swingSpeed;
  open.AddComponents();
  return open;
}

RefuelingManager& BuildRefuelingManager(GameObject& managers) {
  return managers.CreateChild("RefuelingManager").AddComponent<RefuelingManager>();
}

}  // namespace scenes
