#pragma once
// The respawn triggers of one patch. The first one's spawn position is where a restored game puts
// the car's respawn point for that patch.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "world/StuckCollisionForRespawn.h"

class ParentRespawnDetection : public eng::Component {
 public:
  std::vector<eng::Ref<StuckCollisionForRespawn>> _Collision_Detection_To_Respawn;

  static void Reflect(eng::Reflector<ParentRespawnDetection>& r) {
    r.field("_Collision_Detection_To_Respawn", &ParentRespawnDetection::_Collision_Detection_To_Respawn);
  }
};
