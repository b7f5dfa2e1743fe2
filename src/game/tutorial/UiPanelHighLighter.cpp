#include "tutorial/UiPanelHighLighter.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace {
// Float steps of 0.01 miss a bound like 0.7 by a rounding error; this much counts as reaching it.
constexpr float kReach = 1e-4f;
}  // namespace

void UiPanelHighLighter::OnEnable() {
  image_ = gameObject().GetComponent<eng::Image>();
  up_ = true;
  pending_ = 0.f;
}

void UiPanelHighLighter::Update() {
  pending_ += eng::Time::unscaledDeltaTime();
  // A long frame takes all the steps it covers, so the pulse keeps its speed whatever the frame rate.
  while (pending_ >= kInterval - kReach) {
    pending_ -= kInterval;
    Pulse();
  }
}

void UiPanelHighLighter::Pulse() {
  float step;
  if (value_ >= glowMaxValue - kReach) {
    up_ = false;
    step = -kStep;
  } else if (value_ <= glowMinValue + kReach) {
    up_ = true;
    step = kStep;
  } else {
    step = up_ ? kStep : -kStep;
  }
  value_ += step;
  if (eng::Image* img = image_.get()) img->color = {color.r, color.g, color.b, value_};
}
