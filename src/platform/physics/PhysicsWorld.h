#pragma once
// The physics world of one engine: bodies, colliders, triggers, contacts and queries, on Bullet.
//
// Each fixed step (Engine.h has the frame order): static and kinematic colliders moved by code are
// pushed to Bullet, body values and forces are applied, Bullet advances by exactly one step of dt,
// dynamic bodies write their pose back to their Transform, and the touching pairs are compared with
// the previous step's. DeliverContacts then calls OnTriggerEnter/Stay/Exit and
// OnCollisionEnter/Exit on every component of both objects (and of the body's object when the
// collider sits on a child): once per pair and step, enter on the first touching step, stay on each
// later one, exit on the first step apart.
//
// A collider that leaves the world (disabled, its object deactivated or destroyed) ends its pairs at
// once: inside a frame the exits are delivered before OnDisable returns, while both colliders still
// exist; between frames they wait for the next contact delivery and are dropped if the other
// collider is gone by then. A scene unload ends pairs silently.
//
// Queries see the world as of the last step, plus colliders added since. Code that moves objects
// and queries in the same frame calls SyncTransforms() first, or sets autoSyncTransforms.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Engine.h"

namespace eng {

struct PhysicsWorldImpl;

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The engine's world, created on first use.
  static PhysicsWorld& Of(Engine& engine);

  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& gravity);

  // Layers are GameObject::layer, 0..31. Ignored pairs neither touch nor report.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // The nearest collider along the ray within maxDistance (infinity is fine). A bad ray (NaN,
  // zero direction, negative distance) is logged and hits nothing.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  // Every collider along the ray, nearest first. The overload that fills `out` reuses its storage.
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     std::uint32_t layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Ignore);
  std::size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                         std::vector<RaycastHit>& out, std::uint32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Ignore);
  // The nearest collider along each of a few short rays that lie close together (a car's wheels),
  // leaving out every collider of `ignore` (the car itself). The world is searched once, for the
  // box around all the rays, so this costs far less than a Raycast per ray; rays far apart are
  // better cast one by one. Each ray finds what Raycast would find past that body (a ray lying
  // exactly in the plane of a box's face counts as touching it here). A bad ray is logged and hits
  // nothing.
  void RaycastNearby(std::span<RayQuery> rays, const Rigidbody* ignore = nullptr, std::uint32_t layerMask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Ignore);
  // Sweeps a sphere along the ray; hit.distance is how far its centre travelled. Colliders the
  // sphere already overlaps at the origin are not reported.
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                  RaycastHit& hit, std::uint32_t layerMask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Ignore);
  // Colliders touching or inside the sphere, each once.
  std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, std::uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
  std::size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                            std::uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);

  // Pushes every Transform moved by code to Bullet now instead of at the next step.
  void SyncTransforms();
  // When true every query calls SyncTransforms() first (costs a pass over all colliders per query).
  bool autoSyncTransforms = false;

  std::size_t colliderCount() const;  // registered colliders, usable or not
  std::size_t bodyCount() const;
  std::size_t touchingPairCount() const;  // pairs touching after the last step
  std::uint64_t stepCount() const;
  // Memory blocks Bullet has taken from the system so far (all worlds). Bullet's small blocks are
  // recycled, so this stays flat while a scene runs steadily.
  static std::uint64_t BulletAllocationCount();
  // Called with the size of each block counted there, while set; benches use it to find who asks.
  static void SetBulletAllocationHook(void (*hook)(std::size_t size));

  void FixedStep(float dt) override;
  void DeliverContacts() override;
  void BeforeSceneUnload() override;

 private:
  friend class Collider;
  friend class Rigidbody;
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

}  // namespace eng
