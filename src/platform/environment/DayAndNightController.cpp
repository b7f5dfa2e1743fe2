/*
 * Keeps a clock that runs from 0 to 1 over one day and sets the sky to match it. Start picks the
 * opening time, Update advances it, wraps it at midnight and saves it in the settings, and both
 * end in Apply, which hands the look computed by LookAt to the Sky system. LookAt depends only on
 * the time it is given and the three light presets, so no blend state carries over between frames.
 */
#include "platform/environment/DayAndNightController.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"

namespace eng {

SkySettings DayAndNightController::DefaultDay() { return SkySettings{}; }

// Fields not set here keep the SkySettings defaults, which are the day look; the same holds for
// DefaultNight.
SkySettings DayAndNightController::DefaultEvening() {
  SkySettings s;
  s.zenithColor = {0.22f, 0.25f, 0.5f};
  s.horizonColor = {0.95f, 0.55f, 0.3f};
  s.ambientSkyColor = {0.42f, 0.33f, 0.36f};
  s.ambientGroundColor = {0.22f, 0.17f, 0.14f};
  s.ambientIntensity = 0.75f;
  s.fogColor = {0.8f, 0.52f, 0.38f};
  s.fogStart = 50.f;
  s.fogEnd = 280.f;
  s.sunColor = {1.f, 0.55f, 0.3f};
  s.sunIntensity = 0.65f;
  s.cloudColor = {1.f, 0.7f, 0.5f};
  s.cloudShadeColor = {0.45f, 0.35f, 0.42f};
  return s;
}

SkySettings DayAndNightController::DefaultNight() {
  SkySettings s;
  s.zenithColor = {0.01f, 0.015f, 0.05f};
  s.horizonColor = {0.04f, 0.05f, 0.1f};
  s.ambientSkyColor = {0.07f, 0.08f, 0.14f};
  s.ambientGroundColor = {0.02f, 0.02f, 0.03f};
  s.ambientIntensity = 0.45f;
  s.fogColor = {0.03f, 0.04f, 0.08f};
  s.fogStart = 25.f;
  s.fogEnd = 180.f;
  s.sunColor = {0.3f, 0.36f, 0.55f};  // moonlight
  s.sunIntensity = 0.18f;
  s.drawSunDisc = false;
  s.cloudColor = {0.12f, 0.13f, 0.2f};
  s.cloudShadeColor = {0.04f, 0.05f, 0.08f};
  return s;
}

namespace {

// Eased step from 0 at a to 1 at b, flat at both ends. a and b must differ, since their distance
// is the divisor. Halfway, as with t = 0.25 between 0.18 and 0.32, x is 0.5 and so is the result.
float Smooth(float a, float b, float t) {
  const float x = std::clamp((t - a) / (b - a), 0.f, 1.f);
  return x * x * (3.f - 2.f * x);
}

constexpr float kPi = 3.14159265f;

}  // namespace

// Up to 0.18 the plain night preset stands. At t = 0.925 the night weight over the evening is
// Smooth(0.88, 0.97, t) = 0.5.
SkySettings DayAndNightController::LookAt(float t) const {
  // Dawn from night to day just before the clock calls it day; dusk through the evening into night.
  SkySettings s = nightLight;
  if (t > 0.18f && t <= kEveningStart) {
    s.Blend(dayLight, Smooth(0.18f, 0.32f, t));
    s.Blend(eveningLight, Smooth(0.74f, kEveningStart, t) * 0.6f);
  } else if (t > kEveningStart) {
    SkySettings e = eveningLight;
    e.Blend(nightLight, Smooth(0.88f, 0.97f, t));
    s = e;
  }
  // The sun rises at 0.2 and sets at 0.95 along an arc from east to west; the moon stands high at night.
  const float arc = std::clamp((t - 0.2f) / 0.75f, 0.f, 1.f) * kPi;
  const bool sunUp = t > 0.2f && t < 0.95f;
  if (sunUp) {
    // The direction points the way the light travels, hence the minus. The floor of 0.08 keeps
    // light slanting downwards at sunrise and sunset, where the sine reaches 0. At t = 0.575 the
    // arc is half done and the sun at its highest.
    const float elevation = std::max(std::sin(arc), 0.08f);
    s.sunDirection = glm::normalize(glm::vec3(-std::cos(arc), -elevation, 0.45f));
  } else {
    s.sunDirection = glm::normalize(glm::vec3(0.3f, -0.85f, 0.4f));
  }
  return s;
}

// A valid stored time wins over startByDay, which only sets the default passed to the store.
void DayAndNightController::Start() {
  if (startByDay) currentTime = 0.3f;
  if (SettingsStore* store = gameObject().engine() ? gameObject().engine()->settings() : nullptr;
      store && !timeKey.empty()) {
    const float stored = store->GetFloat(timeKey, currentTime);
    // NaN fails this test too and is rejected with the other bad values.
    if (stored >= 0.f && stored < 1.f) {
      currentTime = stored;
    } else {
      log::Error("DayAndNightController: stored time of day " + std::to_string(stored) + " under '" + timeKey +
                 "' is outside 0..1; starting at " + std::to_string(currentTime));
    }
  }
  isDay = IsDayAt(currentTime);
  Apply();
}

void DayAndNightController::Update() {
  // A day length of zero or less stops the clock and avoids the division. With 600 seconds a day,
  // a frame of 0.03 s adds 0.00005.
  if (SecondsInAFullDay > 0.f) currentTime += Time::deltaTime() / SecondsInAFullDay * timeMultiplier;
  if (currentTime >= 1.f) {
    currentTime = std::fmod(currentTime, 1.f);
    ++currentDay;
  }
  // A negative multiplier stops at 0 and does not run back into the day before.
  if (currentTime < 0.f) currentTime = 0.f;
  isDay = IsDayAt(currentTime);
  if (SettingsStore* store = gameObject().engine() ? gameObject().engine()->settings() : nullptr;
      store && !timeKey.empty()) {
    // Saved after wrapping, so the value always lies in the range that Start accepts.
    store->SetFloat(timeKey, currentTime);
  }
  Apply();
}

void DayAndNightController::Apply() {
  // Without an engine nothing is set, but the clock still runs.
  if (Engine* e = gameObject().engine()) e->system<Sky>().Set(LookAt(currentTime));
}

void DayAndNightController::Reflect(Reflector<DayAndNightController>& r) {
  using D = DayAndNightController;
  // isDay is worked out again from currentTime in Start and each Update, so a value set through
  // this field does not last.
  r.field("currentTime", &D::currentTime)
      .field("isDay", &D::isDay)
      .field("currentDay", &D::currentDay)
      .field("SecondsInAFullDay", &D::SecondsInAFullDay)
      .field("timeMultiplier", &D::timeMultiplier)
      .field("startByDay", &D::startByDay)
      .field("timeKey", &D::timeKey);
}

}  // namespace eng
