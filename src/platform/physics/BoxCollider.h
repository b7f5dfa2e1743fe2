/*
 * A collider shaped as a box, a unit cube unless given a size.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace eng {

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  explicit BoxCollider(const glm::vec3& size) : Collider(ColliderShape::Box), size_(size) {}
  BoxCollider(const BoxCollider&) = default;

  // Full edge lengths in the object's local space.
  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size) {
    // Stored before the notification, so that a world reacting to it reads the new size.
    size_ = size;
    ShapeChanged();
  }

  static void Reflect(Reflector<BoxCollider>& r);

 private:
  glm::vec3 size_{1.f};
};

}  // namespace eng
