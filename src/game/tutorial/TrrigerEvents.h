#pragma once
// A trigger relay for the player: entering, leaving and (when asked) every physics step inside fire
// the scene's slots.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "tutorial/EventSlot.h"

class TrrigerEvents : public eng::Component {
 public:
  EventSlot TriggerEnterEvent, TriggerExitEvent, TriggerStayEvent;
  bool triggerEnter = true, triggerExit = true, triggerStay = false;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  static void Reflect(eng::Reflector<TrrigerEvents>& r) {
    using T = TrrigerEvents;
    r.field("triggerEnter", &T::triggerEnter).field("triggerExit", &T::triggerExit).field("triggerStay", &T::triggerStay);
  }
};
