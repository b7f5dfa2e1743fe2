/*
 * Exposes the capsule's dimensions and axis by name, on top of the base collider's properties.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/inspect/Reflect.h"

namespace eng {

// Writes go through the setters, so each one also reports a shape change; setting radius and then
// height reports twice.
void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
  r.base<Collider>()
      .property(
          "radius", [](const CapsuleCollider& c) { return c.radius(); },
          [](CapsuleCollider& c, float v) { c.SetRadius(v); })
      .property(
          "height", [](const CapsuleCollider& c) { return c.height(); },
          [](CapsuleCollider& c, float v) { c.SetHeight(v); })
      .property(
          "direction", [](const CapsuleCollider& c) { return c.direction(); },
          [](CapsuleCollider& c, int v) { c.SetDirection(v); });
}

}  // namespace eng
