/*
 * Relays trigger contacts to event slots; the stay contacts schedule delayed calls, and
 * canMethodScadual stays down after one is scheduled until CheckForInterval raises it.
 */
#include "tutorial/TriggerEventsExtended.h"

#include "tutorial/TutorialSteps.h"

using tutorialsteps::Tagged;

void TriggerEventsExtended::OnTriggerEnter(eng::Collider& other) {
  if (triggerEnter && Tagged(other, tagToTest)) TriggerEnterEvent.Invoke();
}

void TriggerEventsExtended::OnTriggerStay(eng::Collider&) {
  isTriggerStay = true;
  if (canIntervalCalled) {
    canIntervalCalled = false;
    Invoke("CheckForInterval", timeIntervalToStartAgian, [this] { CheckForInterval(); });
  }
  if (canMethodScadual) {
    canMethodScadual = false;
    Invoke("callStayMethod", timeForWait, [this] { callStayMethod(); });
  }
}

// With the default times and a first contact at 0 s, this runs at 3 s and stay calls fall due near
// 10 s and 13 s.
void TriggerEventsExtended::CheckForInterval() {
  if (!isTriggerStay) CancelInvoke("callStayMethod");
  canMethodScadual = true;
}

// The flag is read when the delay ends, since the player may have left meanwhile.
void TriggerEventsExtended::callStayMethod() {
  if (isTriggerStay) EventCallOnStayTime.Invoke();
}

void TriggerEventsExtended::OnTriggerExit(eng::Collider& other) {
  if (!Tagged(other, tagToTest)) return;
  isTriggerStay = false;
  TriggerExitEvent.Invoke();
}
