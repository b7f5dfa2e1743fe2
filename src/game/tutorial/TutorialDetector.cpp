#include "tutorial/TutorialDetector.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "tutorial/TutorialSteps.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"

using namespace tutorialsteps;

void TutorialDetector::OnTriggerEnter(eng::Collider& other) {
  TutorialsManager* tm = TutorialsManager::Instance();
  if (!tm) return;
  // The car lesson begins once the walk has brought the player into the car: before that the car
  // only stands there, and its lesson collider may well rest inside a zone of the walk.
  if (Tagged(other, "Tutorial") && Prefs::Get(PrefKeys::Car_Tutorials) == 0 &&
      Prefs::Get(PrefKeys::Movement_Tutorial) == 1) {
    Show(tm->TutorialCarReverseCollider, false);
    Show(tm->TutorialCollider, false);
    if (eng::Button* gas = tm->Acceleration_Rcc_Button.get()) {
      gas->interactable = true;
      gas->gameObject().SetActive(true);
    }
    Show(tm->ImageWithQuestStarted, false);
    // One hand at a time: the brake's goes as the accelerator's comes.
    Show(tm->CarBrakeHandInteractionButton, false);
    tm->AccelerationHandTutorial();
    StandingInstruction(18);
    if (CarManager* cars = CarManager::Instance()) cars->brakeDone = true;
  }
  if (Tagged(other, "Player")) {
    EnablePlayer();
    ActivateCollider(tm->TutorialColliders, 3, "TutorialDetector");
    tm->OnRotation_Tutorial();
    tm->OffTheMovement = true;
    DoorGlow();
  }
}
