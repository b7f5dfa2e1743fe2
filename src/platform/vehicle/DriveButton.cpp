/*
 * Each frame folds key or pad edges into the same pressing flag a finger sets, clears it if the
 * button cannot be used, then ramps input from the result. That order matters: a key press on a
 * button that is not interactable is cancelled in the same frame.
 */
#include "platform/vehicle/DriveButton.h"

#include <algorithm>

#include "platform/input/TouchControls.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Selectable.h"

namespace eng {

void DriveButton::OnPointerDown(const PointerEventData&) { OnPress(true); }

void DriveButton::OnPointerUp(const PointerEventData&) { OnPress(false); }

void DriveButton::Update() {
  UpdateDeviceInput();
  if (!UpdateInteractable()) return;
  UpdateInputRamp();
}

void DriveButton::OnDisable() {
  pressing = false;
  input = 0.f;
  deviceHeld_ = false;
}

void DriveButton::UpdateDeviceInput() {
  if (control.empty()) return;
  Engine* e = gameObject().engine();
  const TouchControls* controls = e ? e->findSystem<TouchControls>() : nullptr;
  const bool held = controls && controls->GetButton(control);
  // Only changes are passed on, so an idle key does not release a finger's press every frame.
  if (held == deviceHeld_) return;
  deviceHeld_ = held;
  PointerEventData ev;
  ev.pointerId = kDevicePointerId;
  ev.hitObject = &gameObject();
  if (held) {
    OnPointerDown(ev);
  } else {
    OnPointerUp(ev);
  }
}

bool DriveButton::UpdateInteractable() {
  const Selectable* s = gameObject().GetComponent<Selectable>();
  if (!s || s->interactable) return true;
  // deviceHeld_ stays as it is, so a key held throughout must be let go and pressed again to
  // count.
  pressing = false;
  input = 0.f;
  return false;
}

void DriveButton::UpdateInputRamp() {
  Engine* e = gameObject().engine();
  const float dt = e ? e->clock().deltaTime : 0.f;
  if (pressing) {
    // At a sensitivity of 3 the climb from 0 to 1 takes a third of a second.
    input = std::min(1.f, std::max(input, 0.f) + dt * sensitivity);
  } else {
    input = std::max(0.f, std::min(input, 1.f) - dt * gravity);
  }
}

void DriveButton::Reflect(Reflector<DriveButton>& r) {
  r.field("pressing", &DriveButton::pressing)
      .field("input", &DriveButton::input)
      .field("sensitivity", &DriveButton::sensitivity)
      .field("gravity", &DriveButton::gravity)
      .field("control", &DriveButton::control)
      .op("OnPress", &DriveButton::OnPress);
}

}  // namespace eng
