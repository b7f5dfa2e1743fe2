/*
 * Pushes the object's rigidbody forward whenever it is enabled; without a rigidbody nothing
 * happens.
 */
#include "world/scattering.h"

#include "platform/physics/Rigidbody.h"

void scattering::OnEnable() {
  if (auto* body = gameObject().GetComponent<eng::Rigidbody>()) {
    body->AddForce(transform().forward() * static_cast<float>(forceValue), eng::ForceMode::Force);
  }
}
