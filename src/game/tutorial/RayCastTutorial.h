#pragma once
// A solid block on the walking path: the player bumping into it is let walk again and the zone
// behind it opens; the block itself goes.
#include "platform/scene/Component.h"

class RayCastTutorial : public eng::Component {
 public:
  void OnCollisionEnter(const eng::Collision& collision) override;
};
