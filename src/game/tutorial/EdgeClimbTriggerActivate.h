#pragma once
// Reaching this zone switches on another collider (a ledge that can be climbed from here on).
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class EdgeClimbTriggerActivate : public eng::Component {
 public:
  eng::Ref<eng::BoxCollider> triggerToActivate;

  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<EdgeClimbTriggerActivate>& r) {
    r.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
  }
};
