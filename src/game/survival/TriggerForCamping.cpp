/*
 * Sets the shared quest flags when a "Camping" collider enters, with each change depending on
 * saved lesson progress.
 */
#include "survival/TriggerForCamping.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "quests/QuestsManager.h"

void TriggerForCamping::OnTriggerEnter(eng::Collider& other) {
  if (other.gameObject().tag != "Camping") return;
  QuestsManager* quests = QuestsManager::Instance();
  if (!quests) return;
  if (Prefs::Get(PrefKeys::Quest_Tutorial3) == 1) quests->QuestForCamp = true;
  if (Prefs::Get(PrefKeys::Gas_StationTutorial) != 1) return;
  quests->hunting = true;
  // Only a pending Hungry becomes a started quest, so entering again with it already cleared
  // leaves both flags alone.
  if (Prefs::Get(PrefKeys::Hunt_Tutorial) == 0 && quests->Hungry) {
    quests->Hungry = false;
    quests->isQuestStarted = true;
  }
}
