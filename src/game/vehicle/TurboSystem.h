#pragma once
// A torque boost for a car below a speed: the engine's peak torque is multiplied for a while, drops
// back for a frame and starts again, until the car is at or above the threshold. The vehicle package
// calls its peak torque engineTorque; that is the value boosted here.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "vehicle/CarController.h"

class TurboSystem : public eng::Component {
 public:
  eng::Ref<CarController> carController;
  float turboPowerMultiplier = 2.f;
  float turboDuration = 3.f;   // s of game time
  float speedThreshold = 60.f;  // km/h

  bool isTurboActive() const { return isTurboActive_; }

  void Start() override;
  void Update() override;

  static void Reflect(eng::Reflector<TurboSystem>& r);

 private:
  float originalMaxEngineTorque_ = 0.f;
  float turboEndTime_ = 0.f;
  bool isTurboActive_ = false;
};
