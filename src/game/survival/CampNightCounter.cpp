/*
 * Splits the clock's day into three bands: up to kNightEnd a night may be counted, up to
 * kEveningStart the latch is cleared, and later hours change nothing. The latch and the count both
 * live in Prefs, and Start() reads the count back before Update() adds to it.
 */
#include "survival/CampNightCounter.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "services/AnalyticsInitialize.h"

void CampNightCounter::Start() {
  nightCount = Prefs::Get(PrefKeys::NightCount);
  clock_ = gameObject().GetComponent<eng::DayAndNightController>();
  if (!clock_) eng::log::Error("CampNightCounter: no day-night clock on " + gameObject().name + "; no night is counted");
}

void CampNightCounter::Update() {
  const eng::DayAndNightController* clock = clock_.get();
  if (!clock) return;
  const float t = clock->currentTime;
  if (t <= eng::DayAndNightController::kNightEnd) {
    AnalyticsInitialize* analytics = AnalyticsInitialize::Instance();
    // With no analytics service the latch stays open, so the same night can still be counted if
    // the service appears before it ends.
    if (analytics && Prefs::Get(PrefKeys::CheckNightCount) == 0) {
      Prefs::Set(PrefKeys::CheckNightCount, 1);
      ++nightCount;
      Prefs::Set(PrefKeys::NightCount, nightCount);
      analytics->SF_Trip_Night_no_Entred(nightCount);
    }
  } else if (t <= eng::DayAndNightController::kEveningStart) {
    // Only the day re-arms the latch; the evening runs on into its night.
    if (Prefs::Get(PrefKeys::CheckNightCount) != 0) Prefs::Set(PrefKeys::CheckNightCount, 0);
  }
}

void CampNightCounter::Reflect(eng::Reflector<CampNightCounter>& r) {
  r.field("nightCount", &CampNightCounter::nightCount);
}
