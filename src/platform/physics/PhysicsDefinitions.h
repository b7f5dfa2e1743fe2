#pragma once
// Plain definitions for scene builders: fill a struct with defaults changed where needed and add
// the component in one call.
//
//   AddRigidbody(car, {.mass = 1200.f, .angularDrag = 0.5f});
//   AddCollider(car, {.shape = ColliderShape::Box, .size = {1.8f, 1.2f, 4.2f}, .center = {0, 0.6f, 0}});
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"

namespace eng {

class GameObject;

struct ColliderDefinition {
  ColliderShape shape = ColliderShape::Box;
  glm::vec3 size{1.f};     // box
  float radius = 0.5f;     // sphere, capsule
  float height = 2.f;      // capsule
  int direction = 1;       // capsule axis
  glm::vec3 center{0.f};
  bool isTrigger = false;
  float friction = 0.6f;
  float bounciness = 0.f;
  std::vector<glm::vec3> vertices;  // mesh
  std::vector<std::uint32_t> indices;
  bool convex = false;
};

struct RigidbodyDefinition {
  float mass = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  bool customCenterOfMass = false;
  glm::vec3 centerOfMass{0.f};
};

Collider& AddCollider(GameObject& go, const ColliderDefinition& def);
Rigidbody& AddRigidbody(GameObject& go, const RigidbodyDefinition& def = {});

}  // namespace eng
