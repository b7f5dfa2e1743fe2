#include "tutorial/FirstTutorial.h"

#include "tutorial/TutorialSteps.h"

void FirstTutorial::OnTriggerEnter(eng::Collider&) { tutorialsteps::Step("OffJoystick_Tutorial"); }
