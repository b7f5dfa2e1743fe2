#pragma once
// The walking lesson's first trigger: whatever reaches it ends the joystick hint.
#include "platform/scene/Component.h"

class FirstTutorial : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};
