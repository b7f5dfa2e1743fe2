/*
 * Resets the shared quest flags when a "Camping" collider leaves, under the same saved-progress
 * conditions as the entry trigger.
 */
#include "survival/TriggerForCampingExit.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "quests/QuestsManager.h"

void TriggerForCampingExit::OnTriggerExit(eng::Collider& other) {
  if (other.gameObject().tag != "Camping") return;
  QuestsManager* quests = QuestsManager::Instance();
  if (!quests) return;
  if (Prefs::Get(PrefKeys::Quest_Tutorial3) == 1) quests->QuestForCamp = false;
  if (Prefs::Get(PrefKeys::Gas_StationTutorial) != 1) return;
  quests->hunting = false;
  // Hungry is not tested here: until Hunt_Tutorial is set, leaving raises it again.
  if (Prefs::Get(PrefKeys::Hunt_Tutorial) == 0) {
    quests->isQuestStarted = false;
    quests->Hungry = true;
  }
}
