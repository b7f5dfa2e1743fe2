#pragma once
// The day-night clock and the light it casts. `currentTime` is the time of day as a fraction of the
// cycle (0 midnight-ish, night up to 0.25, day to 0.85, evening after); it advances with game time, so
// a paused game keeps its hour, and it is stored under `timeKey` every frame so that a restart picks
// up at the same hour. Each frame the engine's Sky is set from the day, evening and night looks,
// blended across dawn and dusk, with the sun (the moon at night) moving across the sky.
#include <string>

#include "platform/render/Sky.h"
#include "platform/scene/GameObject.h"

namespace eng {

class DayAndNightController : public Component {
 public:
  float currentTime = 0.3f;          // 0 <= t < 1
  bool isDay = true;                 // false while currentTime <= 0.25
  int currentDay = 0;                // days begun since the scene started
  float SecondsInAFullDay = 600.f;   // game seconds of one cycle at multiplier 1
  float timeMultiplier = 1.f;        // 0 stops the clock
  bool startByDay = false;           // begin a scene at 0.3 when nothing is stored
  std::string timeKey = "totalSecondsPassed";  // settings key of the stored hour; empty keeps none

  // The looks of the three phases.
  SkySettings dayLight = DefaultDay();
  SkySettings eveningLight = DefaultEvening();
  SkySettings nightLight = DefaultNight();

  static constexpr float kNightEnd = 0.25f;     // at or below: night
  static constexpr float kEveningStart = 0.85f;  // above: evening (still isDay)

  static bool IsDayAt(float t) { return t > kNightEnd; }
  // What the sky looks like at time t (no side effects); the frame's Sky gets exactly this.
  SkySettings LookAt(float t) const;

  static SkySettings DefaultDay();
  static SkySettings DefaultEvening();
  static SkySettings DefaultNight();

  void Start() override;
  void Update() override;

  static void Reflect(Reflector<DayAndNightController>& r);

 private:
  void Apply();
};

}  // namespace eng
