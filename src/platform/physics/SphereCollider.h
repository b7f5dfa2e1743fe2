#pragma once
#include "platform/physics/Collider.h"

namespace eng {

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  explicit SphereCollider(float radius) : Collider(ColliderShape::Sphere), radius_(radius) {}
  SphereCollider(const SphereCollider&) = default;

  // Scaled by the largest axis of the object's scale, so the sphere stays round.
  float radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
  }

  static void Reflect(Reflector<SphereCollider>& r);

 private:
  float radius_ = 0.5f;
};

}  // namespace eng
