/*
 * Deals an animal's contact damage to the player. Both physics callbacks first ask Alive(), which
 * reads _isDie on the AnimalAI, so a dying animal stops hurting even while its collider still
 * reports contacts. The player's controller is looked up from the touched object through its
 * parents; a car met by the trigger passes the hit to the player known to ReferenceManager.
 */
#include "animals/AnimalDamageGive.h"

#include "foundation/ReferenceManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/Reflect.h"
#include "platform/physics/Collider.h"
#include "vehicle/CarController.h"

namespace {
eng::FirstPersonController* Player() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* p = refs ? refs->FpsPlayer.get() : nullptr;
  return p ? p->GetComponent<eng::FirstPersonController>() : nullptr;
}
}  // namespace

void AnimalDamageGive::Start() {
  // A reference set beforehand is kept. As long as none is set, Alive() returns false and no
  // damage is dealt.
  if (!_animalAI) _animalAI = gameObject().GetComponentInParent<AnimalAI>();
}

bool AnimalDamageGive::Alive() {
  AnimalAI* a = _animalAI.get();
  return a && !a->_isDie;
}

void AnimalDamageGive::OnCollisionEnter(const eng::Collision& collision) {
  if (!Alive() || !collision.gameObject) return;
  if (auto* fps = collision.gameObject->GetComponentInParent<eng::FirstPersonController>()) fps->TakeDamage(damageValue);
}

void AnimalDamageGive::OnTriggerEnter(eng::Collider& other) {
  if (!Alive()) return;
  eng::GameObject& go = other.gameObject();
  if (auto* fps = go.GetComponentInParent<eng::FirstPersonController>()) {
    fps->TakeDamage(damageValue);
    // Returning here keeps one overlap from hurting twice when the player sits under the car's
    // object.
    return;
  }
  if (go.GetComponentInParent<CarController>()) {
    if (eng::FirstPersonController* fps = Player()) fps->TakeDamage(damageValue);
  }
}

void AnimalDamageGive::Reflect(eng::Reflector<AnimalDamageGive>& r) {
  r.field("damageValue", &AnimalDamageGive::damageValue).field("_animalAI", &AnimalDamageGive::_animalAI);
}
