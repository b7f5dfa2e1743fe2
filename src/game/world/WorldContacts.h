#pragma once
// Who touched a road-side trigger. A car's colliders often sit on child objects while its tag is on
// the body's object, so both are asked.
#include <string_view>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace world {

inline bool IsTagged(const eng::Collider& other, std::string_view tag) {
  if (other.gameObject().CompareTag(tag)) return true;
  const eng::Rigidbody* body = other.attachedRigidbody();
  return body && body->gameObject().CompareTag(tag);
}

}  // namespace world
