/*
 * Each frame turns car readings into clockwise angles and applies them to the cockpit parts.
 * Readings are limited to the dial first, and every angle is measured from a part's remembered
 * rest pose, so errors do not build up over frames.
 */
#include "vehicle/CockpitGauges.h"

#include <algorithm>
#include <cmath>

#include "vehicle/CarController.h"

namespace {

// The negated test also catches a NaN capacity, which would pass a plain "<= 0" check; such a
// gauge reads empty.
float Fraction(float amount, float capacity) {
  if (!(capacity > 0.f) || !std::isfinite(amount)) return 0.f;
  return std::clamp(amount / capacity, 0.f, 1.f);
}

}  // namespace

float CockpitGauges::NeedleAngle(float fraction, float sweep) {
  if (!std::isfinite(fraction)) fraction = 0.f;
  // With a sweep of 270, 0 gives -135, 0.5 gives 0 and 1 gives 135.
  return sweep * (std::clamp(fraction, 0.f, 1.f) - 0.5f);
}

void CockpitGauges::Turn(Part& part, const eng::Ref<eng::GameObject>& object, float clockwiseDegrees) {
  eng::GameObject* go = object.get();
  if (!go) return;
  // First turned (or wired to another object): its pose now is its rest pose.
  if (part.transform != &go->transform()) {
    part.transform = &go->transform();
    part.rest = part.transform->localRotation();
  }
  // The driver looks along +Z with +X to the right, so turning clockwise takes +Y towards +X.
  part.transform->SetLocalRotation(part.rest *
                                   glm::angleAxis(glm::radians(-clockwiseDegrees), glm::vec3(0.f, 0.f, 1.f)));
}

void CockpitGauges::LateUpdate() {
  const CarController* c = car.get();
  if (!c) return;
  // std::clamp lets NaN through, so it is ruled out first.
  const float steer = std::isfinite(c->steerInput) ? std::clamp(c->steerInput, -1.f, 1.f) : 0.f;
  Turn(wheel_, steeringWheel, steer * steeringWheelLock);
  // Not limited here: 300 on a 240 dial gives 1.25, which NeedleAngle holds at the end.
  const float speed = speedometerMax > 0.f ? c->speed / speedometerMax : 0.f;
  Turn(speed_, speedNeedle, NeedleAngle(speed, speedometerSweep));
  Turn(fuel_, fuelNeedle, NeedleAngle(Fraction(c->fuelTank, c->fuelTankCapacity), fluidGaugeSweep));
  Turn(oil_, engineOilNeedle, NeedleAngle(Fraction(c->_currentEngineOil, c->engineOilAmount), fluidGaugeSweep));
  Turn(coolant_, coolantNeedle,
       NeedleAngle(Fraction(c->_currentWaterCoolent, c->waterCoolentAmount), fluidGaugeSweep));
}

void CockpitGauges::Reflect(eng::Reflector<CockpitGauges>& r) {
  using G = CockpitGauges;
  r.field("car", &G::car)
      .field("steeringWheel", &G::steeringWheel)
      .field("speedNeedle", &G::speedNeedle)
      .field("fuelNeedle", &G::fuelNeedle)
      .field("engineOilNeedle", &G::engineOilNeedle)
      .field("coolantNeedle", &G::coolantNeedle)
      .field("steeringWheelLock", &G::steeringWheelLock)
      .field("speedometerMax", &G::speedometerMax)
      .field("speedometerSweep", &G::speedometerSweep)
      .field("fluidGaugeSweep", &G::fluidGaugeSweep);
}
