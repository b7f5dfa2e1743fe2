/*
 * Turns pointer events on UI elements into held buttons and a joystick push, written to the
 * engine's TouchControls as the Touch source. Button and stick each remember the pointers they
 * accepted, so only those can let go, and OnDisable lets go for them when no pointer-up comes.
 * Without an engine only the local state changes.
 */
#include "platform/input/TouchButton.h"

#include "platform/input/TouchControls.h"
#include "platform/scene/Engine.h"
#include "platform/ui/RectTransform.h"

namespace eng {

namespace {
// Bits 0 to 30 are for fingers and 31 for negative ids, the mouse; pointer 33 wraps to bit 2.
unsigned Bit(int pointerId) { return pointerId < 0 ? 31u : static_cast<unsigned>(pointerId) % 31u; }
TouchControls* ControlsOf(const Component& c) {
  Engine* e = c.gameObject().engine();
  return e ? &e->system<TouchControls>() : nullptr;
}
}  // namespace

void TouchButton::OnPointerDown(const PointerEventData& e) {
  if (control.empty()) return;
  fingers_ |= 1u << Bit(e.pointerId);
  if (TouchControls* c = ControlsOf(*this)) c->Press(control, InputSource::Touch, static_cast<int>(Bit(e.pointerId)));
}

void TouchButton::OnPointerUp(const PointerEventData& e) {
  if (!(fingers_ & (1u << Bit(e.pointerId)))) return;
  fingers_ &= ~(1u << Bit(e.pointerId));
  if (TouchControls* c = ControlsOf(*this)) c->Release(control, InputSource::Touch, static_cast<int>(Bit(e.pointerId)));
}

void TouchButton::OnDisable() {
  // A control hidden under a finger must not stay held.
  TouchControls* c = ControlsOf(*this);
  for (unsigned b = 0; b < 32; ++b) {
    if ((fingers_ & (1u << b)) && c) c->Release(control, InputSource::Touch, static_cast<int>(b));
  }
  fingers_ = 0;
}

void TouchButton::Reflect(Reflector<TouchButton>& r) {
  r.field("control", &TouchButton::control).property("held", [](const TouchButton& b) { return b.held(); });
}

void TouchJoystick::Set(glm::vec2 v) {
  const float len = glm::length(v);
  // A push past the radius keeps its direction at length 1: {3, 4} has length 5 and becomes {0.6,
  // 0.8}.
  value_ = len > 1.f ? v / len : v;
  if (TouchControls* c = ControlsOf(*this)) c->SetJoystick(InputSource::Touch, value_);
  if (RectTransform* k = knob.get()) k->anchoredPosition = knobHome_ + value_ * radius;
}

void TouchJoystick::OnPointerDown(const PointerEventData& e) {
  if (pointer_ != -100) return;  // one finger steers
  pointer_ = e.pointerId;
  origin_ = e.position;
  // The knob's rest position is taken at the press, before Set moves it.
  if (RectTransform* k = knob.get()) knobHome_ = k->anchoredPosition;
  Set(glm::vec2(0.f));
}

void TouchJoystick::OnDrag(const PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  // At radius 120 a 60 pixel drag gives 0.5; the floor of 1 prevents division by zero.
  Set((e.position - origin_) / std::max(radius, 1.f));
}

void TouchJoystick::OnPointerUp(const PointerEventData& e) {
  if (e.pointerId != pointer_) return;
  pointer_ = -100;
  Set(glm::vec2(0.f));
}

void TouchJoystick::OnDisable() {
  if (pointer_ != -100) {
    pointer_ = -100;
    Set(glm::vec2(0.f));
  }
}

void TouchJoystick::Reflect(Reflector<TouchJoystick>& r) { r.field("radius", &TouchJoystick::radius); }

}  // namespace eng
