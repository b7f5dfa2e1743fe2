/*
 * Exposes the box's size by name, next to the properties inherited from the base collider.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/inspect/Reflect.h"

namespace eng {

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
  r.base<Collider>().property(
      "size", [](const BoxCollider& c) { return c.size(); }, [](BoxCollider& c, glm::vec3 v) { c.SetSize(v); });
}

}  // namespace eng
