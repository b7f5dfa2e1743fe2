#pragma once
// A pulsing glow on a UI image: its alpha climbs from glowMinValue to glowMaxValue and back in
// steps of 0.01 every 0.01 s of real time (so it pulses in a frozen store too), in `color`'s
// red, green and blue. The pulse pauses while the object is hidden and resumes at the alpha
// where it stopped.
#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

class UiPanelHighLighter : public eng::Component {
 public:
  float glowMaxValue = 0.7f;
  float glowMinValue = 0.f;
  glm::vec4 color{1.f, 1.f, 1.f, 1.f};

  static constexpr float kStep = 0.01f;
  static constexpr float kInterval = 0.01f;

  float value() const { return value_; }

  void OnEnable() override;
  void Update() override;

  static void Reflect(eng::Reflector<UiPanelHighLighter>& r) {
    using H = UiPanelHighLighter;
    r.field("glowMaxValue", &H::glowMaxValue)
        .field("glowMinValue", &H::glowMinValue)
        .field("color", &H::color)
        .property("value", [](const H& h) { return h.value_; });
  }

 private:
  void Pulse();
  float value_ = 0.f;
  bool up_ = true;
  bool sprite_ = false;  // no sprite renderer in this engine's UI: the image is always the target
  float pending_ = 0.f;  // real seconds not yet turned into steps
  eng::Ref<eng::Image> image_;
};
