/*
 * Lets the player choose a spot by looking at it, then swaps the held camp for a tent placed
 * there. Update() keeps the last ground point in `hitpoint` and DropPickedObject() reads it later,
 * so looking away from the ground does not lose the spot. Placing hands control to the new tent's
 * CampPickable, then hides the throw button, clears the level's hand state and switches this
 * object off.
 */
#include "survival/CampBehaviour.h"

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "stations/StationLinks.h"
#include "survival/CampPickable.h"
#include "world/RoadGenerator.h"

namespace {

// The tent stands a step to the side of the spot looked at, clear of the player's feet.
const glm::vec3 kBesideHitPoint{1.f, 0.f, 0.f};

}  // namespace

void CampBehaviour::Update() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
  eng::GameObject* aimed = fps ? fps->useTarget.get() : nullptr;
  // Off the ground both the remembered point and the throw button stay as they are; this class
  // hides the button only when the camp is thrown.
  if (!aimed || aimed->tag != "Ground") return;
  hitpoint = fps->useHitPoint;
  if (UIManager* ui = UIManager::Instance(); ui && ui->ThrowButton && !ui->ThrowButton->activeSelf()) {
    ui->ThrowButton->SetActive(true);
  }
}

void CampBehaviour::DropPickedObject() {
  eng::Engine* engine = gameObject().engine();
  if (eng::GameObject* tmpl = dropableObj.get(); tmpl && engine) {
    // A hit at (4, 0, 7) puts the tent at (5, 0, 7). The quaternion takes w first, so this one
    // means no rotation.
    eng::GameObject& tent = engine->Instantiate(*tmpl, hitpoint + kBesideHitPoint, glm::quat(1.f, 0.f, 0.f, 0.f));
    tent.SetActive(true);
    // In the player's own chunk: it stays while the road around the player is rebuilt and goes
    // with the chunk when that is laid down again ahead.
    RoadGenerator* road = RoadGenerator::Instance();
    if (eng::GameObject* chunk = road ? road->PlayerChunk() : nullptr) tent.SetParent(chunk, true);
    if (CampPickable* camp = tent.GetComponent<CampPickable>()) {
      camp->OpenCampToSleep();
    } else {
      eng::log::Error("CampBehaviour: the placed camp " + tent.name + " has no CampPickable; it cannot be slept in");
    }
    droppableObj = &tent;
  } else {
    eng::log::Error("CampBehaviour " + gameObject().name + ": no camp template to put down");
  }
  if (UIManager* ui = UIManager::Instance()) {
    stations::SetShown(ui->ThrowButton, false);
    stations::SetShown(ui->instructionPanel, false);
  }
  // Undoes what CampPickable::PickUpItem() sets when it takes a camp back into the hand; -1 stands
  // for no item.
  if (LevelManager* level = LevelManager::Instance()) {
    level->isHandNotEmpty = false;
    level->currentPickUpID = -1;
  }
  gameObject().SetActive(false);
}

void CampBehaviour::Reflect(eng::Reflector<CampBehaviour>& r) {
  using C = CampBehaviour;
  r.field("dropableObj", &C::dropableObj)
      .field("hitpoint", &C::hitpoint)
      .field("droppableObj", &C::droppableObj)
      .op("DropPickedObject", &C::DropPickedObject);
}
