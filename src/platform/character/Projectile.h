#pragma once
// A thrown or shot object (arrow, dart) that flies under gravity and stops at the first collider it
// meets. Each physics step it casts a ray over the distance it moves, so it never passes through
// thin things; on a hit it sits at the hit point, calls onHit once and is destroyed (destroyOnHit).
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/GameObject.h"

namespace eng {

class Projectile : public Component {
 public:
  glm::vec3 velocity{0.f};  // m/s, world
  float gravityScale = 1.f;  // of the physics world's gravity
  float damage = 0.f;
  float lifetime = 10.f;  // s before it is destroyed unhit
  int hitMask = -1;       // layers (bits) it can hit
  bool destroyOnHit = true;
  Ref<GameObject> owner;  // its colliders (and its children's) are never hit
  bool hasHit = false;
  std::function<void(Projectile&, const RaycastHit&)> onHit;

  void Awake() override;
  void FixedUpdate() override;

  static void Reflect(Reflector<Projectile>& r);

 private:
  bool IsOwn(const RaycastHit& hit) const;
  float age_ = 0.f;
  std::vector<RaycastHit> hits_;
};

}  // namespace eng
