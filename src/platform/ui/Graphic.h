#pragma once
// Base of the drawn UI elements (Image, Text): a colour and whether it takes touches.
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

namespace eng {

class Graphic : public Component {
 public:
  glm::vec4 color{1.f, 1.f, 1.f, 1.f};
  // Only graphics with raycastTarget take touches; a touch on one goes to its object (and parents).
  bool raycastTarget = true;

  // Multiplier a Selectable puts on its target graphic (pressed, disabled...); the game's own colour
  // stays in `color`. The window draws color * tint, with alpha times the CanvasGroup alpha.
  const glm::vec4& tint() const { return tint_; }
  void SetTint(const glm::vec4& t) { tint_ = t; }
  glm::vec4 drawColor(float groupAlpha = 1.f) const {
    glm::vec4 c = color * tint_;
    c.a *= groupAlpha;
    return c;
  }

  static void Reflect(Reflector<Graphic>& r);

 private:
  glm::vec4 tint_{1.f, 1.f, 1.f, 1.f};
};

}  // namespace eng
