#pragma once
// A trigger across the road: when the player's car passes it, the car's respawn point moves to this
// trigger's spawn position, so a stuck car is put back at the last one it passed.
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class StuckCollisionForRespawn : public eng::Component {
 public:
  eng::Ref<eng::GameObject> _spawn_Position;

  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<StuckCollisionForRespawn>& r) {
    r.field("_spawn_Position", &StuckCollisionForRespawn::_spawn_Position);
  }
};
