/*
 * Counts player and car colliders inside the trigger and tells the AnimalAI above it whether the
 * count is over zero.
 */
#include "animals/AnimalProximity.h"

#include "animals/AnimalAI.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/Reflect.h"
#include "platform/physics/Collider.h"
#include "vehicle/CarController.h"

void AnimalProximity::OnTriggerEnter(eng::Collider& other) { Tell(other, true); }
void AnimalProximity::OnTriggerExit(eng::Collider& other) { Tell(other, false); }

void AnimalProximity::Tell(eng::Collider& other, bool near) {
  eng::GameObject& go = other.gameObject();
  const bool player = go.GetComponentInParent<eng::FirstPersonController>() || go.GetComponentInParent<CarController>();
  if (!player) return;
  // With body and car both inside the count is 2, so one exit leaves 1 and the animal stays alert.
  // An unmatched exit stays at 0.
  inside_ = near ? inside_ + 1 : (inside_ > 0 ? inside_ - 1 : 0);
  if (AnimalAI* animal = gameObject().GetComponentInParent<AnimalAI>()) animal->TogglePlayerInrange(inside_ > 0);
}

void AnimalProximity::Reflect(eng::Reflector<AnimalProximity>&) {}
