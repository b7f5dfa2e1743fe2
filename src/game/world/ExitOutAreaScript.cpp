#include "world/ExitOutAreaScript.h"

#include "platform/physics/Rigidbody.h"

void ExitOutAreaScript::OnTriggerExit(eng::Collider& other) {
  // The spawner may carry its tag on its body while its shapes sit on children.
  const eng::Rigidbody* body = other.attachedRigidbody();
  if (!other.gameObject().CompareTag("Spawn") && !(body && body->gameObject().CompareTag("Spawn"))) return;
  if (eng::TrafficPath* path = _carWalkPath.get()) path->inArea = false;
}
