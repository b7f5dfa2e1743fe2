#pragma once
// A picture (a named sprite the window draws procedurally, or a plain colour) with optional fill for
// gauges, bars and round timers.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace eng {

enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };
// Where the fill starts. Horizontal uses Left/Right, Vertical Bottom/Top, Radial360 all four (the
// edge of the circle the sweep starts from). An origin that does not fit the method means Left/Bottom.
enum class FillOrigin : std::uint8_t { Left, Right, Bottom, Top };

// The drawn part of a radial fill: a pie slice of the rectangle's inscribed ellipse. Angles in degrees,
// 0 along +x, counter-clockwise positive (canvas space, y up); a negative sweep runs clockwise.
struct RadialFill {
  float startDegrees = 0.f;
  float sweepDegrees = 360.f;
};

class Image : public Graphic {
 public:
  std::string sprite;      // empty: a plain rectangle of `color`
  float fillAmount = 1.f;  // 0..1, used when `filled`
  bool filled = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;  // radial fills only
  bool preserveAspect = false;

  float clampedFill() const;
  // For Horizontal and Vertical fills: the part of `rect` that is drawn (all of it when not filled,
  // and for Radial360, which draws radialFill()).
  UiRect FilledRect(const UiRect& rect) const;
  RadialFill radialFill() const;
  // Where a sprite of width/height `spriteAspect` is drawn inside `rect`: with preserveAspect it is
  // fitted and placed by the element's pivot, otherwise the whole rect.
  UiRect AspectRect(const UiRect& rect, float spriteAspect, glm::vec2 pivot = {0.5f, 0.5f}) const;

  static void Reflect(Reflector<Image>& r);
};

}  // namespace eng
