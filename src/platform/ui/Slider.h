#pragma once
// A value picked along a bar by pressing or dragging on it (volume, sensitivity). The fill and the
// handle follow the value through their anchors.
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace eng {

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;    // stretched from the start up to the value
  Ref<RectTransform> handleRect;  // anchored at the value
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to the range (and rounded with wholeNumbers); listeners hear of real changes only.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void Awake() override;

  static void Reflect(Reflector<Slider>& r);

 private:
  float Clamp(float v) const;
  void SetFromPointer(glm::vec2 canvasPoint);
  void RefreshVisuals();
  float value_ = 0.f;
};

}  // namespace eng
