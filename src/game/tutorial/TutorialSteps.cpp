/*
 * Gives the tutorial's trigger components their common steps. The managers and the player are
 * looked up on each call and not kept, so a step whose object is missing does nothing.
 */
#include "tutorial/TutorialSteps.h"

#include <string>

#include "foundation/ReferenceManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"

namespace tutorialsteps {

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

// Showing puts the hint up now; curIndex is what the watchdog reads to bring it back once the
// strip has hidden.
void StandingInstruction(int k) {
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(k);
    im->curIndex = k;
  }
}

eng::FirstPersonController* Player() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  return player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
}

// Looking is left as it was: canLook is changed by SetPlayerLook, not here.
void EnablePlayer() {
  if (eng::FirstPersonController* fps = Player()) {
    fps->SetEnabled(true);
    fps->canWalk = true;
  }
}

void SetPlayerLook(bool on) {
  if (eng::FirstPersonController* fps = Player()) fps->canLook = on;
}

void DoorGlow() {
  CarManager* cars = CarManager::Instance();
  if (GlowingMaterial_Setting* glow = cars ? cars->Door_Highlighter.get() : nullptr) glow->Add_Glowing();
}

// The index counts from zero: with four entries, 3 opens the last one; with three entries, 3 is
// logged and nothing opens.
void ActivateCollider(const std::vector<eng::Ref<eng::GameObject>>& colliders, std::size_t index,
                      std::string_view who) {
  if (index < colliders.size()) {
    Show(colliders[index], true);
    return;
  }
  if (colliders.empty()) return;  // a scene that gates the walk with no colliders at all
  eng::log::Error(std::string(who) + ": the tutorial has " + std::to_string(colliders.size()) +
                  " gating colliders, so there is no entry " + std::to_string(index) + " to open");
}

// A body's colliders may sit on untagged child objects, so the tag of the object that carries the
// rigidbody counts too.
bool Tagged(const eng::Collider& other, std::string_view tag) {
  if (other.gameObject().CompareTag(tag)) return true;
  const eng::Rigidbody* body = other.attachedRigidbody();
  return body && body->gameObject().CompareTag(tag);
}

}  // namespace tutorialsteps
