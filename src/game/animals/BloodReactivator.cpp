/*
 * Restarts an effect by toggling its direct child objects.
 */
#include "animals/BloodReactivator.h"

#include "platform/inspect/Reflect.h"

void BloodReactivator::PlayBlood() {
  eng::GameObject& go = gameObject();
  for (std::size_t i = 0; i < go.childCount(); ++i) {
    eng::GameObject* part = go.child(i);
    // Off comes first, so that a part still active from the last hit is enabled anew.
    part->SetActive(false);
    part->SetActive(true);
  }
  ++plays;
}

void BloodReactivator::Reflect(eng::Reflector<BloodReactivator>& r) {
  r.field("plays", &BloodReactivator::plays).op("PlayBlood", &BloodReactivator::PlayBlood);
}
