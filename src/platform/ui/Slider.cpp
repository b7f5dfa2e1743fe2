/*
 * Converts a pointer position along the bar into a value, and the value into anchors for the fill
 * and handle. A press or drag becomes a fraction of the rectangle, then a value in the range,
 * which SetValue clamps, stores and shows before telling listeners of a change. Code that sets a
 * value or a normalized value joins the same path further down.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
int Axis(SliderDirection d) { return d == SliderDirection::BottomToTop || d == SliderDirection::TopToBottom ? 1 : 0; }
}  // namespace

float Slider::Clamp(float v) const {
  // The ends may be given in either order, but std::clamp needs the lower one first.
  const float lo = std::min(minValue, maxValue);
  const float hi = std::max(minValue, maxValue);
  // std::clamp would let NaN through, and as NaN differs even from itself, SetValue would then
  // notify on every call.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clamp(v);
  RefreshVisuals();
}

void Slider::SetValue(float v) {
  const float before = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping: at 1 in a 0..1 range, SetValue(5) stores 1 again and stays silent.
  if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0.f;
  // Also holds for a reversed range: with min 10, max 0 and value 4, -6 / -10 gives 0.6.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f)); }

void Slider::SetFromPointer(glm::vec2 canvasPoint) {
  if (!IsInteractable()) return;
  const RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  const UiRect r = rt->ComputeRect();
  const int axis = Axis(direction);
  // Negated so that a NaN size is turned away along with zero and negative ones, before the
  // division.
  if (!(r.size[axis] > 0.f)) return;
  float n = std::clamp((canvasPoint[axis] - r.min[axis]) / r.size[axis], 0.f, 1.f);
  if (Reversed(direction)) n = 1.f - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) { SetFromPointer(e.position); }

void Slider::Awake() {
  Selectable::Awake();
  value_ = Clamp(value_);
  RefreshVisuals();
}

void Slider::RefreshVisuals() {
  const int axis = Axis(direction);
  const float n = normalizedValue();
  const bool rev = Reversed(direction);
  if (RectTransform* f = fillRect.get()) {
    // A reversed fill grows from the far edge: at n = 0.3 it spans 0.7 to 1.
    f->anchorMin[axis] = rev ? 1.f - n : 0.f;
    f->anchorMax[axis] = rev ? 1.f : n;
  }
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin[axis] = h->anchorMax[axis] = rev ? 1.f - n : n;
  }
}

void Slider::Reflect(Reflector<Slider>& r) {
  r.base<Selectable>()
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("direction", &Slider::direction)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .property("value", [](const Slider& s) { return s.value(); }, [](Slider& s, float v) { s.SetValue(v); })
      .property("normalizedValue", [](const Slider& s) { return s.normalizedValue(); },
                [](Slider& s, float n) { s.SetNormalizedValue(n); });
}

}  // namespace eng
