#pragma once
// The cockpit's moving parts: the steering wheel follows the steering input, the speedometer's needle
// the speed, and the fuel, engine-oil and coolant needles what is left of each against its capacity.
// It sits on the cockpit's root, which the car camera shows only in its cockpit view, so it costs
// nothing while the chase view is up.
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class CarController;

class CockpitGauges : public eng::Component {
 public:
  eng::Ref<CarController> car;
  eng::Ref<eng::GameObject> steeringWheel;  // turns about its own Z axis (the column)
  eng::Ref<eng::GameObject> speedNeedle, fuelNeedle, engineOilNeedle, coolantNeedle;  // turn about their Z
  float steeringWheelLock = 120.f;  // degrees the wheel turns at full steering input
  float speedometerMax = 240.f;     // km/h at the end of the dial
  float speedometerSweep = 270.f;   // degrees from 0 km/h to the end, centred on straight up
  float fluidGaugeSweep = 120.f;    // degrees from empty to full, centred on straight up

  void LateUpdate() override;

  // Degrees clockwise from straight up, as the driver sees the dial, for a reading from 0 to 1.
  static float NeedleAngle(float fraction, float sweep);

  static void Reflect(eng::Reflector<CockpitGauges>& r);

 private:
  // A part's pose before it was first turned, which every turn starts from.
  struct Part {
    eng::Transform* transform = nullptr;
    glm::quat rest{1.f, 0.f, 0.f, 0.f};
  };
  static void Turn(Part& part, const eng::Ref<eng::GameObject>& object, float clockwiseDegrees);

  Part wheel_, speed_, fuel_, oil_, coolant_;
};
