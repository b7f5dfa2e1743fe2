/*
 * Cycles a car's engine torque between its normal and a boosted value. Start records the normal
 * torque, and Update decides by speed and a timer when to multiply the current value and when to
 * write the recorded one back.
 */
#include "vehicle/TurboSystem.h"

#include <string>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

void TurboSystem::Start() {
  if (CarController* car = carController.get()) originalMaxEngineTorque_ = car->engineTorque;
}

void TurboSystem::Update() {
  CarController* car = carController.get();
  if (!car) return;
  const float now = static_cast<float>(eng::Time::time());
  if (car->speed < speedThreshold) {
    if (!isTurboActive_) {
      // Ending a boost assigns the recorded torque instead of dividing, so boosts do not compound:
      // 400 becomes 800 at the default factor, then 400 again.
      car->engineTorque *= turboPowerMultiplier;
      eng::log::Debug("Max Engine Torque is:" + std::to_string(car->engineTorque));
      isTurboActive_ = true;
      turboEndTime_ = now + turboDuration;
    }
    if (now > turboEndTime_) {
      car->engineTorque = originalMaxEngineTorque_;
      isTurboActive_ = false;
    }
  } else if (isTurboActive_) {
    car->engineTorque = originalMaxEngineTorque_;
    isTurboActive_ = false;
  }
}

void TurboSystem::Reflect(eng::Reflector<TurboSystem>& r) {
  using T = TurboSystem;
  r.field("carController", &T::carController)
      .field("turboPowerMultiplier", &T::turboPowerMultiplier)
      .field("turboDuration", &T::turboDuration)
      .field("speedThreshold", &T::speedThreshold)
      .property("isTurboActive", [](const T& t) { return t.isTurboActive(); });
}
