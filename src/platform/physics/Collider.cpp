/*
 * Ties a collider to the physics world through link_.world. Enabling registers it with its
 * engine's world and disabling unregisters it; in between, setters store their value and
 * ShapeChanged passes the change on. Queries ask the world while the link is set and otherwise
 * fall back on the object itself.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/physics/Rigidbody.h"

namespace eng {

Collider::~Collider() {
  // Normally OnDisable has taken it out already; this only guards against a dangling record.
  if (link_.world) link_.world->impl_->ForgetCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  // Setting the same value again does not disturb the world.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  center_ = center;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  friction_ = friction;
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // Outside a world the new value simply stays in its field.
  if (link_.world) link_.world->impl_->ColliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (link_.world) return link_.world->impl_->BodyOf(*this);
  // Not in the world (disabled, or leaving it right now): the body it belongs with.
  for (const GameObject* o = &gameObject(); o; o = o->parent()) {
    Rigidbody* rb = o->GetComponent<Rigidbody>();
    // The nearest one wins, starting at the collider's own object; an inactive or disabled body is
    // skipped and the search goes on upwards.
    if (rb && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

Aabb Collider::bounds() const {
  if (link_.world) return link_.world->impl_->ColliderBounds(*this);
  // With no world to ask, the result is a box of zero size at the transform's position, leaving
  // out center and shape.
  const glm::vec3 p = transform().position();
  return {p, p};
}

bool Collider::isInWorld() const { return link_.world && link_.world->impl_->ColliderUsable(*this); }

void Collider::OnEnable() {
  // An object without an engine has no world to join, so nothing is registered.
  if (Engine* e = gameObject().engine()) PhysicsWorld::Of(*e).impl_->RegisterCollider(*this);
}

void Collider::OnDisable() {
  if (link_.world) link_.world->impl_->UnregisterCollider(*this);
}

void Collider::Reflect(Reflector<Collider>& r) {
  // The setters are used so that writes by name reach the world too; inWorld has no setter and is
  // read-only.
  r.property(
       "isTrigger", [](const Collider& c) { return c.isTrigger(); }, [](Collider& c, bool v) { c.SetIsTrigger(v); })
      .property(
          "center", [](const Collider& c) { return c.center(); }, [](Collider& c, glm::vec3 v) { c.SetCenter(v); })
      .property(
          "friction", [](const Collider& c) { return c.friction(); }, [](Collider& c, float v) { c.SetFriction(v); })
      .property(
          "bounciness", [](const Collider& c) { return c.bounciness(); },
          [](Collider& c, float v) { c.SetBounciness(v); })
      .property("inWorld", [](const Collider& c) { return c.isInWorld(); });
}

}  // namespace eng
