/*
 * Computes each curve in closed form and keeps no state. Both ends are returned before the switch,
 * so rounding in the formulas cannot leave a finished tween short of its target.
 */
#include "platform/anim/Ease.h"

#include <cmath>
#include <numbers>

namespace eng {

float Evaluate(Ease ease, float t) {
  if (!(t > 0.f)) return 0.f;  // also catches NaN
  if (t >= 1.f) return 1.f;
  constexpr float kHalfPi = std::numbers::pi_v<float> / 2.f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    case Ease::InOutQuad: {
      if (t < 0.5f) return 2.f * t * t;
      const float u = -2.f * t + 2.f;
      return 1.f - u * u / 2.f;
    }
    // At t = 0.5, u is -0.5 and the result about 1.088, so callers must accept values above 1.
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.f;
      const float u = t - 1.f;
      return 1.f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InSine: return 1.f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1.f) / 2.f;
  }
  return t;
}

}  // namespace eng
