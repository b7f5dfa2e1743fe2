#pragma once
// The zone on the road after the station where the player's car makes the player hungry: the hunt
// lesson's quest is offered from here. Gone for good once the hunt lesson has begun.
#include "platform/scene/Component.h"

class HungerTutorial : public eng::Component {
 public:
  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;
};
