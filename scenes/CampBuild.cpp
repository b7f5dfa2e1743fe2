#include "scenes/CampBuild.h"

#include <string>

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiBuild.h"
#include "survival/CampBehaviour.h"
#include "survival/CampNightCounter.h"
#include "survival/CampPickable.h"
#include "survival/PickupObjectBehaviour.h"
#include "survival/TriggerForCamping.h"
#include "survival/TriggerForCampingExit.h"
#include "vehicle/CarController.h"

namespace scenes {

namespace {

using eng::GameObject;

constexpr int kHeldItemLayer = 10;   // drawn by the weapon camera alone
constexpr int kCampHandItem = 3;     // child of PickUpObjects: the folded camp
constexpr int kCampPickedUpHint = 41;  // "Look at the ground and drop the camp."
constexpr float kCampCamDepth = 5.f;  // over the player's world and weapon cameras
// The tent's own layer: solid for the use ray and the car, but not for the player on foot, who may
// be standing where it is put up.
constexpr int kTentLayer = 12;
constexpr int kCampingLayer = 13;  // the car's camping collider and the camping zones, alone together

GameObject& Child(GameObject& parent, std::string name, glm::vec3 at = glm::vec3(0.f)) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(at);
  return go;
}

eng::MeshRenderer& Model(GameObject& go, const char* mesh, glm::vec3 scale, int layer = 0) {
  eng::MeshRenderer& r = eng::AddMesh(go, mesh);
  go.transform().SetLocalScale(scale);
  go.layer = layer;
  return r;
}

// The tent as it is put down: usable, folded, with the view from inside it for the night.
GameObject& TentTemplate(GameObject& templates) {
  GameObject& tent = Child(templates, "Tent");
  tent.tag = "Usable";
  tent.layer = kTentLayer;
  auto& box = tent.AddComponent<eng::BoxCollider>(glm::vec3(2.2f, 1.5f, 2.6f));
  box.SetCenter({0.f, 0.75f, 0.f});
  GameObject& model = Child(tent, "Model");
  eng::MeshRenderer& renderer = Model(model, "tent", glm::vec3(1.f));
  // Lying in the tent, looking out of its door.
  GameObject& cam = Child(tent, "CampCam", {0.f, 0.45f, -0.9f});
  cam.transform().SetLocalEulerAngles({-4.f, 0.f, 0.f});
  auto& lens = cam.AddComponent<eng::Camera>();
  lens.depth = kCampCamDepth;
  lens.farClipPlane = 120.f;
  cam.SetActive(false);
  auto& camp = tent.AddComponent<CampPickable>();
  camp.instructionIndex = kCampPickedUpHint;
  camp.pickableIndex = kCampHandItem;
  camp._meshRenderer = &renderer;
  camp.pitchedScale = glm::vec3(1.f);
  camp.CampCam = &cam;
  return tent;
}

void BuildHandCamp(GameObject& root, ReferenceManager& refs) {
  GameObject* hand = refs.PickUpObjects.get();
  GameObject* held = hand ? hand->child(kCampHandItem) : nullptr;
  if (!held) {
    eng::log::Error("camp scene: PickUpObjects has no child " + std::to_string(kCampHandItem) + " for the camp");
    return;
  }
  GameObject& templates = Child(root, "CampTemplates");
  templates.SetActive(false);
  held->layer = kHeldItemLayer;
  Model(Child(*held, "Model", {0.1f, 0.1f, 0.25f}), "tent_folded", glm::vec3(0.45f), kHeldItemLayer);
  auto& camp = held->AddComponent<CampBehaviour>();
  camp.dropableObj = &TentTemplate(templates);
  GameObject* player = refs.FpsPlayer.get();
  if (auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr) {
    fps->collisionMask &= ~(1 << kTentLayer);
    // Its body too: the player's body is not always kinematic (the controls switch it).
    if (eng::Engine* engine = root.engine()) eng::PhysicsWorld::Of(*engine).IgnoreLayerCollision(fps->bodyLayer, kTentLayer);
  }
}

// The sleep panel: a white veil over the camp's view and, on a plate of its own in the middle of the
// screen (clear of the strip above and the banners below, which show through the veil), the night's
// progress bar (the first child of the panel's first child) and the words.
void BuildSleepPanel(UIManager& ui) {
  GameObject* panel = ui.CampSleepPanel.get();
  if (!panel) return;
  if (auto* veil = panel->GetComponent<eng::Image>()) veil->color = {1.f, 1.f, 1.f, 128.f / 255.f};
  GameObject& plate = ui::Element(*panel, "SleepPlate", {0.f, 0.f}, {760.f, 190.f});
  ui::AddImage(plate, {0.05f, 0.07f, 0.16f, 0.92f}, "rounded");
  // The bar's empty part is the plate showing through.
  GameObject& progress = ui::Element(plate, "SleepProgress", {0.f, -40.f}, {640.f, 40.f});
  eng::Image& bar = ui::AddImage(progress, {0.98f, 0.78f, 0.32f, 1.f}, "rounded");
  bar.filled = true;
  bar.fillAmount = 0.f;
  ui::Label(plate, "Sleeping", "Sleeping until morning...", {0.f, 40.f}, {700.f, 70.f}, ui::kCenter, 44.f);
}

// The throw button: with empty hands (no weapon out) and something held, each held item is put down.
void WireThrowButton(UIManager& ui) {
  GameObject* go = ui.ThrowButton.get();
  auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
  if (!button) return;
  ui::OnClick<LevelManager>(*button, [](LevelManager& level) {
    ReferenceManager* refs = ReferenceManager::Instance();
    GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
    auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
    GameObject* items = refs ? refs->PickUpObjects.get() : nullptr;
    if (!level.isHandNotEmpty || !items || (fps && fps->currentWeapon != 0)) return;
    for (std::size_t i = 0; i < items->childCount(); ++i) {
      GameObject* held = items->child(i);
      if (!held || !held->activeSelf()) continue;
      if (auto* can = held->GetComponent<PickupObjectBehaviour>()) {
        can->DropPickedObject();
      } else if (auto* camp = held->GetComponent<CampBehaviour>()) {
        camp->DropPickedObject();
      }
    }
  });
}

// Trigger boxes the car's "Camping" collider touches, on the camping layer.
template <class Zone>
void CampingZone(GameObject& parent, const char* name, glm::vec3 at, glm::vec3 size) {
  GameObject& zone = Child(parent, name, at);
  zone.layer = kCampingLayer;
  zone.AddComponent<eng::BoxCollider>(size).SetIsTrigger(true);
  zone.AddComponent<Zone>();
}

// The stretch of road by the gas station: entered just before it, left just after it.
void BuildCampingStretch(GameplayScene& s) {
  if (s.playerCar) {
    // Small and on a layer that meets only the zones: the car carries it every physics step.
    GameObject& camping = Child(s.playerCar->gameObject(), "CampingCollider");
    camping.tag = "Camping";
    camping.layer = kCampingLayer;
    camping.AddComponent<eng::BoxCollider>(glm::vec3(0.3f)).SetIsTrigger(true);
    eng::PhysicsWorld& physics = eng::PhysicsWorld::Of(*s.root->engine());
    for (int layer = 0; layer < 32; ++layer) {
      if (layer != kCampingLayer) physics.IgnoreLayerCollision(kCampingLayer, layer);
    }
  }
  GameObject* chunk = s.road.chunkTemplates[0];
  GameObject* patch = chunk ? chunk->FindChild("Patch_0") : nullptr;
  GameObject* station = patch ? patch->FindChild("GasStation") : nullptr;
  if (!station) {
    eng::log::Error("camp scene: the first chunk has no gas station; the road has no camping stretch");
    return;
  }
  const glm::vec3 across{4.f, 8.f, 24.f};
  CampingZone<TriggerForCamping>(*station, "CampingZone", {-15.f, 4.f, 16.f}, across);
  CampingZone<TriggerForCampingExit>(*station, "CampingZoneExit", {25.f, 4.f, 16.f}, across);
}

}  // namespace

void BuildCamp(GameplayScene& s) {
  ReferenceManager& refs = *s.references;
  BuildHandCamp(*s.root, refs);
  if (GameObject* clock = refs.DayAndNightController.get()) clock->AddComponent<CampNightCounter>();
  BuildSleepPanel(*s.ui);
  WireThrowButton(*s.ui);
  BuildCampingStretch(s);
}

}  // namespace scenes
