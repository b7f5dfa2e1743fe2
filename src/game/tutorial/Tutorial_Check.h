#pragma once
// A camp-side zone: after the station lesson, reaching it with the camp makes the player hungry.
#include "platform/scene/Component.h"

class Tutorial_Check : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};
