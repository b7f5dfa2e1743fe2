/*
 * Forwards the player's enter, stay and exit contacts to scene slots, each behind its own flag; a
 * tagged body counts as well as a tagged collider.
 */
#include "tutorial/TrrigerEvents.h"

#include "tutorial/TutorialSteps.h"

using tutorialsteps::Tagged;

void TrrigerEvents::OnTriggerEnter(eng::Collider& other) {
  if (triggerEnter && Tagged(other, "Player")) TriggerEnterEvent.Invoke();
}

void TrrigerEvents::OnTriggerStay(eng::Collider& other) {
  if (triggerStay && Tagged(other, "Player")) TriggerStayEvent.Invoke();
}

void TrrigerEvents::OnTriggerExit(eng::Collider& other) {
  if (triggerExit && Tagged(other, "Player")) TriggerExitEvent.Invoke();
}
