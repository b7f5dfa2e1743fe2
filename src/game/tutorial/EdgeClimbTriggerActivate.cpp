/*
 * Enables the linked box collider when any collider enters, if one is linked.
 */
#include "tutorial/EdgeClimbTriggerActivate.h"

void EdgeClimbTriggerActivate::OnTriggerEnter(eng::Collider&) {
  if (eng::BoxCollider* box = triggerToActivate.get()) box->SetEnabled(true);
}
