/*
 * Flies a projectile one physics step at a time: age it, add gravity to its velocity, then cast a
 * ray along the path about to be covered. The first hit not belonging to the owner ends the
 * flight; otherwise the object moves the full step and turns to face its travel.
 */
#include "platform/character/Projectile.h"

#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"

namespace eng {

void Projectile::Awake() { hits_.reserve(8); }

bool Projectile::IsOwn(const RaycastHit& hit) const {
  const GameObject* o = owner.get();
  if (!o || !hit.gameObject) return false;
  return hit.gameObject == o || hit.gameObject->IsChildOf(*o);
}

void Projectile::FixedUpdate() {
  Engine* e = gameObject().engine();
  if (!e || hasHit) return;
  const float dt = e->clock().fixedDeltaTime;
  age_ += dt;
  if (age_ > lifetime) {
    e->Destroy(gameObject());
    return;
  }
  PhysicsWorld& world = PhysicsWorld::Of(*e);
  velocity += world.gravity() * gravityScale * dt;
  Transform& t = transform();
  const glm::vec3 from = t.position();
  const glm::vec3 step = velocity * dt;
  const float len = glm::length(step);
  // Written as a negation so that NaN also stops here, before the division by len. Age has already
  // advanced, so a motionless projectile still expires.
  if (!(len > 1e-6f) || !std::isfinite(len)) return;
  world.RaycastAll(from, step / len, len, hits_, static_cast<std::uint32_t>(hitMask));
  for (const RaycastHit& hit : hits_) {
    if (IsOwn(hit)) continue;
    // Set before the callback. With destroyOnHit off, later steps return at the top, so the
    // projectile stays put and its lifetime stops counting.
    hasHit = true;
    t.SetPosition(hit.point);
    if (onHit) onHit(*this, hit);
    if (destroyOnHit) e->Destroy(gameObject());
    return;
  }
  t.SetPosition(from + step);
  t.LookAt(from + step * 2.f);
}

void Projectile::Reflect(Reflector<Projectile>& r) {
  r.field("velocity", &Projectile::velocity)
      .field("gravityScale", &Projectile::gravityScale)
      .field("damage", &Projectile::damage)
      .field("lifetime", &Projectile::lifetime)
      .field("hitMask", &Projectile::hitMask)
      .field("destroyOnHit", &Projectile::destroyOnHit)
      .field("owner", &Projectile::owner)
      .field("hasHit", &Projectile::hasHit);
}

}  // namespace eng
