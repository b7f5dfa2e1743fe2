#pragma once
// One on-screen driving button (gas, brake, steer left, steer right). A finger or the mouse holds it
// through the pointer events; a key or pad button holds it through the TouchControls button named in
// `control`, delivered as the same pointer down/up so subclasses see one kind of press. While held,
// `input` ramps up by sensitivity per second, otherwise back down by gravity.
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEvents.h"

namespace eng {

// pointerId of the presses that come from a key or pad button rather than a pointer.
inline constexpr int kDevicePointerId = -2;

class DriveButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool pressing = false;  // the button counts as held; the car reads this
  float input = 0.f;      // 0..1
  float sensitivity = 3.f;
  float gravity = 5.f;
  std::string control;  // TouchControls button name ("Gas", "Brake", "Left", "Right"); empty: none

  void OnPress(bool pressed) { pressing = pressed; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void Update() override;
  // A hidden or disabled button must not stay held.
  void OnDisable() override;

  static void Reflect(Reflector<DriveButton>& r);

 protected:
  // Key and pad presses of `control` become OnPointerDown/OnPointerUp.
  void UpdateDeviceInput();
  // A button whose Selectable is not interactable is released and its input dropped.
  bool UpdateInteractable();
  void UpdateInputRamp();

 private:
  bool deviceHeld_ = false;
};

}  // namespace eng
