/*
 * Raises the quest manager's Hungry flag when something tagged Camping enters, provided the
 * station lesson's pref is 1.
 */
#include "tutorial/Tutorial_Check.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "quests/QuestsManager.h"
#include "tutorial/TutorialSteps.h"

void Tutorial_Check::OnTriggerEnter(eng::Collider& other) {
  if (!tutorialsteps::Tagged(other, "Camping") || Prefs::Get(PrefKeys::Gas_StationTutorial) != 1) return;
  if (QuestsManager* quests = QuestsManager::Instance()) quests->Hungry = true;
}
