#pragma once
// Two lesson steps share this zone. The car's "Tutorial" collider driving into it during the car
// lesson (after the walk) ends the braking step and hands over to the accelerator; the player on foot
// reaching it stops the walk and starts the look-around (those steps check the walk's key
// themselves, so the player's entry always runs them).
#include "platform/scene/Component.h"

class TutorialDetector : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};
