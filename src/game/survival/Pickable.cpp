/*
 * Lets the player take a world item into the hand, or a can out of the car's boot. PickUpItem puts
 * a held weapon away, then TakeIntoHand shows the matching held model and fills in LevelManager's
 * hand state. On success the item leaves the shared drop list, and the car filler for its kind
 * starts to glow. A boot item is then only hidden, while a road item goes through RemovePickup as
 * the last step.
 */
#include "survival/Pickable.h"

#include <algorithm>
#include <string>

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "stations/StationLinks.h"
#include "survival/PickupObjectBehaviour.h"
#include "tutorial/InstructionManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

RCCCarHandler* CarHandler() {
  CarManager* cars = CarManager::Instance();
  CarController* car = cars ? cars->playerCar.get() : nullptr;
  return car ? car->gameObject().GetComponent<RCCCarHandler>() : nullptr;
}


}  // namespace

void Pickable::Awake() {
  // Added here so that Start can count on finding it, without giving a second one to objects that
  // already carry it.
  if (!gameObject().GetComponent<GlowingMaterial_Setting>()) gameObject().AddComponent<GlowingMaterial_Setting>();
}

void Pickable::Start() {
  auto* glow = gameObject().GetComponent<GlowingMaterial_Setting>();
  // A renderer list that was already filled is left alone. Otherwise the glow covers the object's
  // own mesh and its first child's, and deeper children are not looked at.
  if (glow && glow->all_Renders.empty() && !isCarBootObject) {
    if (auto* own = gameObject().GetComponent<eng::MeshRenderer>()) glow->all_Renders.emplace_back(own);
    if (eng::GameObject* first = gameObject().child(0)) {
      if (auto* r = first->GetComponent<eng::MeshRenderer>()) glow->all_Renders.emplace_back(r);
    }
  }
  if (LevelManager* level = LevelManager::Instance()) {
    if (!isCarBootObject && level->isFirstTime && glow) glow->Add_Glowing();
    // The flag is shared by all pickables and tested before it is set. The Start that finds it
    // clear sets it and adds no glow, and loose items starting after that do glow.
    if (!level->isFirstTime) level->isFirstTime = true;
  }
}

bool Pickable::TakeIntoHand() {
  ReferenceManager* refs = ReferenceManager::Instance();
  LevelManager* level = LevelManager::Instance();
  eng::GameObject* items = refs ? refs->PickUpObjects.get() : nullptr;
  // The sign is tested before the cast, since -1 as a std::size_t would become a huge index.
  eng::GameObject* model =
      items && pickableIndex >= 0 ? items->child(static_cast<std::size_t>(pickableIndex)) : nullptr;
  // All lookups come before the first change, so a failure leaves the hand and the level's state
  // as they were and the caller keeps the item.
  if (!model || !level) {
    eng::log::Error("Pickable " + gameObject().name + ": there is no hand item " + std::to_string(pickableIndex));
    return false;
  }
  model->SetActive(true);
  if (auto* held = model->GetComponent<PickupObjectBehaviour>()) held->quantity = quantity;
  level->currentPickUpID = pickableIndex;
  level->isHandNotEmpty = true;
  if (UIManager* ui = UIManager::Instance()) stations::SetShown(ui->ThrowButton, true);
  return true;
}

void Pickable::PickUpItem() {
  LevelManager* level = LevelManager::Instance();
  if (level && level->isPlayerHoldWeapon) {
    ReferenceManager* refs = ReferenceManager::Instance();
    eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
    // Slot 0 is selected before the hand is tested, so the weapon goes away even when the pickup
    // is then refused.
    if (auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr) fps->SelectWeapon(0);
    level->isPlayerHoldWeapon = false;
  }
  const bool handEmpty = !level || !level->isHandNotEmpty;
  bool removeNow = false;
  // Boot items are deactivated instead of destroyed, so the same object can be shown again.
  if (isCarBootObject && handEmpty) {
    if (TakeIntoHand()) {
      gameObject().SetActive(false);
      RemoveFromDropList();
      ShowGlowingEffect(pickableIndex);
    }
  } else if (!handEmpty) {
    stations::PopUp("Drop already picked item", false, false);
  } else if (TakeIntoHand()) {
    removeNow = true;
    RemoveFromDropList();
    ShowGlowingEffect(pickableIndex);
  }
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(instructionIndex);
    im->curIndex = instructionIndex;
  }
  // Last: outside a frame the object, and this component with it, is freed at once.
  if (removeNow) RemovePickup();
}

void Pickable::RemovePickup() {
  if (SoundManager* s = SoundManager::Instance()) s->PickupSoundPlay();
  // With removeOnUse off, the sound still plays but the object stays where it is.
  if (removeOnUse) {
    if (eng::Engine* e = gameObject().engine()) e->Destroy(gameObject());
  }
}

// Matches by kind, not by object: with kinds 1, 0, 1 in the list, taking either item of kind 1
// erases the first entry. At most one entry goes per call.
void Pickable::RemoveFromDropList() {
  ReferenceManager* refs = ReferenceManager::Instance();
  if (!refs) return;
  auto& list = refs->dropObjects;
  // Entries whose object went with its road chunk read as empty and are skipped.
  auto it = std::find_if(list.begin(), list.end(), [this](const eng::Ref<eng::GameObject>& e) {
    eng::GameObject* go = e.get();
    auto* p = go ? go->GetComponent<Pickable>() : nullptr;
    return p && p->pickableIndex == pickableIndex;
  });
  if (it != list.end()) list.erase(it);
}

void Pickable::ShowGlowingEffect(int _index) {
  RCCCarHandler* h = CarHandler();
  if (!h) return;
  // Kinds other than 0, 1 and 2 light nothing. Corks already glowing are not switched off here,
  // which is left to RemoveGlowingEffect.
  if (_index == 0) GlowingMaterial_Setting::SetGlowing(h->coolantCork, true);
  if (_index == 1) GlowingMaterial_Setting::SetGlowing(h->engineOilCork, true);
  if (_index == 2) GlowingMaterial_Setting::SetGlowing(h->fuelCork, true);
}

void Pickable::RemoveGlowingEffect() {
  if (RCCCarHandler* h = CarHandler()) {
    GlowingMaterial_Setting::SetGlowing(h->coolantCork, false);
    GlowingMaterial_Setting::SetGlowing(h->engineOilCork, false);
    GlowingMaterial_Setting::SetGlowing(h->fuelCork, false);
  }
}
