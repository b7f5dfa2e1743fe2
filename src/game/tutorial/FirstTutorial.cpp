/*
 * Ends the joystick hint through TutorialsManager when any collider enters.
 */
#include "tutorial/FirstTutorial.h"

#include "tutorial/TutorialsManager.h"

void FirstTutorial::OnTriggerEnter(eng::Collider&) {
  if (TutorialsManager* tm = TutorialsManager::Instance()) tm->OffJoystick_Tutorial();
}
