/*
 * Registers the sphere's radius after the base collider's properties, writing through SetRadius so
 * that ShapeChanged runs.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/inspect/Reflect.h"

namespace eng {

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
  r.base<Collider>().property(
      "radius", [](const SphereCollider& c) { return c.radius(); }, [](SphereCollider& c, float v) { c.SetRadius(v); });
}

}  // namespace eng
