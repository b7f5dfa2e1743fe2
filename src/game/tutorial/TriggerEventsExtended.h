#pragma once
// A trigger relay with a stay timer: entering and leaving fire their slots for colliders tagged
// tagToTest; staying timeForWait seconds fires EventCallOnStayTime. The first contact also schedules
// one interval check timeIntervalToStartAgian seconds later, which cancels a pending stay call when
// nothing is inside by then and lets the next stay schedule a new one. That check runs once in the
// component's life, so a player who stays from the first contact on fires the stay slot twice
// (after timeForWait, and after the interval plus timeForWait), then never again.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "tutorial/EventSlot.h"

class TriggerEventsExtended : public eng::Component {
 public:
  EventSlot TriggerEnterEvent, TriggerExitEvent, EventCallOnStayTime;
  bool triggerEnter = true, triggerExit = true;
  std::string tagToTest = "Player";
  float timeForWait = 10.f;
  float timeIntervalToStartAgian = 3.f;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void CheckForInterval();
  void callStayMethod();

  static void Reflect(eng::Reflector<TriggerEventsExtended>& r) {
    using T = TriggerEventsExtended;
    r.field("triggerEnter", &T::triggerEnter)
        .field("triggerExit", &T::triggerExit)
        .field("tagToTest", &T::tagToTest)
        .field("timeForWait", &T::timeForWait)
        .field("timeIntervalToStartAgian", &T::timeIntervalToStartAgian)
        .property("isTriggerStay", [](const T& t) { return t.isTriggerStay; });
  }

 private:
  bool isTriggerStay = false;
  bool canIntervalCalled = true;
  bool canMethodScadual = true;
};
