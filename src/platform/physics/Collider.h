#pragma once
// Base of the collision shapes. A collider takes part in the physics world while it is enabled on an
// active object. It belongs to the nearest enabled Rigidbody on its own object or above it; without
// one it is static (and follows its Transform when code moves it).
//
// Shape values go through setters so the world hears of a change at once instead of polling every
// collider each step; the change takes effect at the next physics step or query.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Component.h"

namespace eng {

template <class T>
class Reflector;
class PhysicsWorld;
struct PhysicsWorldImpl;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

namespace physics_detail {
// Where a component sits in the world. A copy of a component (Instantiate) is a new registration,
// so copies start unlinked.
struct Link {
  PhysicsWorld* world = nullptr;
  std::uint32_t id = 0xFFFFFFFFu;
  Link() = default;
  Link(const Link&) {}
  Link& operator=(const Link&) = default;
  bool linked() const { return world != nullptr; }
};
}  // namespace physics_detail

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // Offset of the shape in the object's local space (scaled with the object, like TransformPoint).
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);
  // Combined with the other side's by product, as Bullet does. A body with several colliders uses
  // their average (Bullet keeps one material per body).
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  ColliderShape shape() const { return shape_; }
  // The body this collider moves with, or null when it is static.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape; a point at the object when the collider is not in the world.
  Aabb bounds() const;
  // Whether the world holds a usable shape for it (false while disabled or when its values are bad).
  bool isInWorld() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(Reflector<Collider>& r);

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  Collider(const Collider& other) = default;
  // Subclasses call this when a value that shapes the collider changes.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  ColliderShape shape_;
  bool isTrigger_ = false;
  glm::vec3 center_{0.f};
  float friction_ = 0.6f;
  float bounciness_ = 0.f;
  physics_detail::Link link_;
};

}  // namespace eng
