#pragma once
// Counts the nights of the trip on the day-night clock's object: the first frame of each night (the
// clock at 0.25 or earlier) adds one to "NightCount" and reports it to analytics; the day re-arms the
// latch "CheckNightCount", so a night is counted once however long it lasts. Nights are counted only
// while the analytics service is present, as the count exists for it.
#include "platform/environment/DayAndNightController.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class CampNightCounter : public eng::Component {
 public:
  // After the clock: a frame's count reads the hour that frame's clock reached.
  static constexpr int kExecutionOrder = 10;

  int nightCount = 0;  // nights begun so far, from "NightCount"

  void Start() override;
  void Update() override;

  static void Reflect(eng::Reflector<CampNightCounter>& r);

 private:
  eng::Ref<eng::DayAndNightController> clock_;
};
