/*
 * Stages the tutorial station around the arriving car. While the lesson runs, Start shows the
 * arrows and OnTriggerEnter does the rest: it shows the ring, takes away the ways out of the car
 * and brings in the three staged objects on timers. When the lesson is not running, Start shows
 * those objects at once and hides the trigger and the blocker, so the station stands complete.
 */
#include "tutorial/GasStationTutorialEnterance.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "platform/inspect/Reflect.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/StationLessonTrigger.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/DoorOpen.h"

using stationlesson::Show;

void GasStationTutorialEnterance::Start() {
  if (stationlesson::LessonRunning()) {
    Show(Direction_Arrows, true);
    Show(Arrows_Towards_Gas_Station, true);
    return;
  }
  Show(Arrows_Towards_Gas_Station, false);
  FirstOn();
  SecondOn();
  ThirdOn();
  Show(EnteranceTrigger, false);
  Show(Blocker, false);
}

void GasStationTutorialEnterance::OnTriggerEnter(eng::Collider& other) {
  // Other colliders, and the car itself outside the lesson, must not start the staging.
  if (!stationlesson::LessonRunning() || !stationlesson::IsTutorialCar(other)) return;
  Show(ring, true);
  stationlesson::Standing(26);
  TutorialsManager* tm = TutorialsManager::Instance();
  if (tm) {
    tm->EntranceInGasStation = true;
    // The door loses its tag here and the GetOut control is hidden below, so the player stays in
    // the car for now.
    stationlesson::Tag(tm->Door, "Untagged");
  }
  if (UIManager* ui = UIManager::Instance()) Show(ui->GetOut, false);
  if (CarManager* cars = CarManager::Instance(); cars && cars->playerCar) {
    auto* handler = cars->playerCar->gameObject().GetComponent<RCCCarHandler>();
    // The size test must come first, since index 2 needs at least three entries; the entry itself
    // may also be empty.
    if (handler && handler->openableDoor.size() > 2 && handler->openableDoor[2]) {
      handler->openableDoor[2]->gameObject().tag = "Untagged";
    }
  }
  // All three delays count from the entry, so the objects appear one second apart, at 1, 2 and 3
  // s.
  Invoke("FirstOn", 1.f, [this] { FirstOn(); });
  Invoke("SecondOn", 2.f, [this] { SecondOn(); });
  Invoke("ThirdOn", 3.f, [this] { ThirdOn(); });
  // Once per installation, however often the lesson is replayed.
  if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance();
      analytics && Prefs::Get(PrefKeys::Tutorial_4_ReahedGasStation) == 0) {
    // The key is written only when the analytics object exists. Without it the key stays 0, and a
    // later entry can still report the event.
    Prefs::Set(PrefKeys::Tutorial_4_ReahedGasStation, 1);
    analytics->Tutorial_4_ReachedGasStation();
  }
}

void GasStationTutorialEnterance::FirstOn() { Show(first, true); }
void GasStationTutorialEnterance::SecondOn() { Show(second, true); }
void GasStationTutorialEnterance::ThirdOn() { Show(third, true); }
