#pragma once
// An on-screen control: a UI element that holds a named TouchControls button while a finger (or the
// mouse) presses it, so the pedals and steering buttons work by touch exactly as keys do.
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace eng {

class TouchButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  std::string control;  // the TouchControls button name, e.g. "Gas"

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override;
  bool held() const { return fingers_ != 0; }

  static void Reflect(Reflector<TouchButton>& r);

 private:
  std::uint32_t fingers_ = 0;  // one bit per pointer holding it (the mouse is the top bit)
};

// An on-screen stick: dragging inside the element sets the TouchControls joystick, from the press
// point, full at `radius` canvas pixels; letting go returns it to the centre.
class TouchJoystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
 public:
  float radius = 120.f;
  Ref<RectTransform> knob;  // moved to show the push (optional)

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override;
  glm::vec2 value() const { return value_; }

  static void Reflect(Reflector<TouchJoystick>& r);

 private:
  void Set(glm::vec2 v);
  int pointer_ = -100;  // none
  glm::vec2 origin_{0.f};
  glm::vec2 value_{0.f};
  glm::vec2 knobHome_{0.f};
};

}  // namespace eng
