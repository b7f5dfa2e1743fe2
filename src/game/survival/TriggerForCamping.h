#pragma once
// Where a camping stretch of the road begins: the player's car (its "Camping" collider) entering it
// keeps the camp quest from being offered and, after the gas-station lesson, lets the hunt go on
// without the hunger offer (TriggerForCampingExit undoes both where the stretch ends).
#include "platform/scene/Component.h"

class TriggerForCamping : public eng::Component {
 public:
  void OnTriggerEnter(eng::Collider& other) override;
};
