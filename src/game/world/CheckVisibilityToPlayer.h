#pragma once
// On something traffic can run into (the player's car): a traffic car that hits it knocks it aside
// with the traffic-hit sound and sounds its horn once per contact. Its body is kept from bouncing up
// for a second after the knock.
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace world {
// The layer of the traffic cars.
inline constexpr int kCarLayer = 9;  // not the walking player's body layer (8)
}  // namespace world

class CheckVisibilityToPlayer : public eng::Component {
 public:
  bool collide_One_Time = false;
  float force = 5000.f;

  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnCollisionExit(const eng::Collision& collision) override;
  void OffTheConstraints();

  static void Reflect(eng::Reflector<CheckVisibilityToPlayer>& r) {
    r.field("collide_One_Time", &CheckVisibilityToPlayer::collide_One_Time)
        .field("force", &CheckVisibilityToPlayer::force)
        .op("OffTheConstraints", &CheckVisibilityToPlayer::OffTheConstraints);
  }
};
