#pragma once
// The end of a camping stretch (see TriggerForCamping): leaving it gives the camp quest back and the
// hunt its hunger offer.
#include "platform/scene/Component.h"

class TriggerForCampingExit : public eng::Component {
 public:
  void OnTriggerExit(eng::Collider& other) override;
};
