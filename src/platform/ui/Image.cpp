/*
 * Works out which part of an element's rectangle is drawn, without changing the element. Bar and
 * radial fills share one clamped amount, and the aspect fit is computed independently of the fill.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Image::clampedFill() const {
  // The negated test also sends NaN to 0.
  if (!(fillAmount > 0.f)) return 0.f;
  return std::min(fillAmount, 1.f);
}

UiRect Image::FilledRect(const UiRect& rect) const {
  if (!filled) return rect;
  const float f = clampedFill();
  UiRect r = rect;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      r.size.x = rect.size.x * f;
      // Keeps the far edge fixed: a rect at x 10, 200 wide, filled 0.25 becomes 50 wide and starts
      // at 160.
      if (fillOrigin == FillOrigin::Right) r.min.x = rect.max().x - r.size.x;
      break;
    case FillMethod::Vertical:
      r.size.y = rect.size.y * f;
      if (fillOrigin == FillOrigin::Top) r.min.y = rect.max().y - r.size.y;
      break;
    case FillMethod::Radial360: break;
  }
  return r;
}

RadialFill Image::radialFill() const {
  float start = 270.f;  // Bottom, and any origin that does not name an edge
  switch (fillOrigin) {
    case FillOrigin::Right: start = 0.f; break;
    case FillOrigin::Top: start = 90.f; break;
    case FillOrigin::Left: start = 180.f; break;
    case FillOrigin::Bottom: start = 270.f; break;
  }
  // From Top, a clockwise fill of 0.25 gives start 90 and sweep -90, ending at the right edge.
  const float sweep = 360.f * (filled ? clampedFill() : 1.f);
  return {start, fillClockwise ? -sweep : sweep};
}

UiRect Image::AspectRect(const UiRect& rect, float spriteAspect, glm::vec2 pivot) const {
  if (!preserveAspect || !(spriteAspect > 0.f) || !(rect.size.y > 0.f)) return rect;
  const float rectAspect = rect.size.x / rect.size.y;
  UiRect r = rect;
  // A sprite wider than the rect keeps the full width: aspect 4 in 200x100 gives 200x50, and a
  // centred pivot lifts it by 25.
  if (spriteAspect > rectAspect) {
    r.size.y = rect.size.x / spriteAspect;
  } else {
    r.size.x = rect.size.y * spriteAspect;
  }
  r.min = rect.min + (rect.size - r.size) * pivot;
  return r;
}

void Image::Reflect(Reflector<Image>& r) {
  // "fill" and "fillAmount" reach the same member.
  r.base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("fill", &Image::fillAmount)
      .field("fillAmount", &Image::fillAmount)
      .field("filled", &Image::filled)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect);
}

}  // namespace eng
