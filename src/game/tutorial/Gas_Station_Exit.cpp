/*
 * Closes the station lesson when the tutorial car drives out after refuelling: it writes the
 * lesson's pref, takes down the arrows and blockers, applies the manager's lasting steps and has
 * the collected chunks create their animals. The pref written here is the one the first guard
 * reads, so a later entry returns at once.
 */
#include "tutorial/Gas_Station_Exit.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/Reflect.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/StationLessonTrigger.h"
#include "tutorial/TutorialsManager.h"
#include "world/PatchObjects.h"

using stationlesson::Show;
using stationlesson::Tag;

void Gas_Station_Exit::OnTriggerEnter(eng::Collider& other) {
  if (!stationlesson::LessonRunning() || !stationlesson::IsTutorialCar(other)) return;
  TutorialsManager* tm = TutorialsManager::Instance();
  if (!tm || !tm->fuelUp) return;  // not before the lesson's refuelling
  Show(Arrows, false);
  Show(tm->Gas_Trigger, false);
  Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
  if (ReferenceManager* refs = ReferenceManager::Instance()) {
    eng::GameObject* player = refs->FpsPlayer.get();
    if (auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr) fps->reachDistance = 4.f;
  }
  Show(Vehicle_Patch_0, true);
  // Switching off the object this component sits on does not end the call; the steps below still
  // run.
  gameObject().SetActive(false);
  Show(Direction_Arrows, false);
  Show(Arrows_Towards_Gas_Station, false);
  Show(Blocker, false);
  Tag(pumpHandle, "Usable");
  stationlesson::Standing(1);
  // The quest key, the hunger timer and the car parts: what a restart before this point must
  // also get (TutorialsManager::Start).
  tm->ApplyStationLessonDone();
  // CollectClones gathered these chunks while the lesson was still open; called again after the
  // pref is set, it would empty the list.
  for (const auto& chunk : tm->Clones) {
    if (auto* po = chunk ? chunk->GetComponent<PatchObjects>() : nullptr) po->GenerateChunkAnimals();
  }
  Show(EnteranceBlocker, false);
  if (UIManager* ui = UIManager::Instance()) Show(ui->GetOut, true);
  if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance()) analytics->Tutorial_8_DrivingAfterFuel();
}
