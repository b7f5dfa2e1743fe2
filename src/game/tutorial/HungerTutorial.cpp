#include "tutorial/HungerTutorial.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "tutorial/TutorialSteps.h"
#include "tutorial/TutorialsManager.h"

using namespace tutorialsteps;

void HungerTutorial::Start() {
  // The road plays copies of its chunks: the copy that runs is the zone the manager shows and hides.
  if (TutorialsManager* tm = TutorialsManager::Instance()) tm->HungerTrigger = &gameObject();
  if (Prefs::Get(PrefKeys::Hunt_Tutorial) == 1) gameObject().SetActive(false);
}

void HungerTutorial::OnTriggerEnter(eng::Collider& other) {
  if (!Tagged(other, "Tutorial")) return;
  TutorialsManager* tm = TutorialsManager::Instance();
  if (tm) Show(tm->HungerTrigger, false);
  gameObject().SetActive(false);
  if (tm) tm->Hungery = true;  // the quest pacing offers the hunt from here
}
