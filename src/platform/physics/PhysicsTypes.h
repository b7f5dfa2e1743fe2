#pragma once
// Plain value types shared by the physics components, the world and game code. No Bullet in here:
// game code only ever sees glm.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Collider;
class Rigidbody;
class Transform;
class GameObject;

inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

enum class ForceMode {
  Force,           // N, scaled by the step (continuous push)
  Acceleration,    // m/s², ignores mass
  Impulse,         // N·s, applied at once
  VelocityChange,  // m/s, applied at once, ignores mass
};

enum class CollisionDetectionMode {
  Discrete,
  Continuous,  // swept against the world so fast bodies do not tunnel through thin geometry
};

// Axis locks of a body, world axes. Combine with |.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

// An axis-aligned box in world space. (Not the renderer's mesh Bounds: physics must not depend on drawing.)
struct Aabb {
  glm::vec3 min{0.f};
  glm::vec3 max{0.f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
  bool Contains(const glm::vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
};

struct ContactPoint {
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};  // points from the other collider towards the receiver
  float separation = 0.f;  // negative when the colliders overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Exit tells a receiver about the other side of the contact.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, null when it is static
  GameObject* gameObject = nullptr;
  // Velocity of the receiver's body minus the other's, taken before the step resolved the impact:
  // a ball falling at 5 m/s onto the ground reads (0,-5,0) for the ball and (0,5,0) for the ground.
  glm::vec3 relativeVelocity{0.f};
  std::vector<ContactPoint> contacts;  // empty on exit
};

struct RaycastHit {
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  // The body's transform when the collider belongs to one, else the collider's own.
  Transform* transform = nullptr;
  GameObject* gameObject = nullptr;  // the object of the collider that was hit
};

// One ray of a batch (PhysicsWorld::RaycastNearby) and, once cast, what it hit.
struct RayQuery {
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f, -1.f, 0.f};
  float maxDistance = 0.f;
  bool hit = false;  // filled in by the cast
  RaycastHit result;  // the nearest hit, when there is one
};

}  // namespace eng
