#pragma once
// A label. The window lays the glyphs out; best fit needs its measurements (ResolveFontSize).
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"

namespace eng {

enum class TextAnchor : std::uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// The point of the rectangle the text block sits against, 0..1 of the rectangle (y up).
glm::vec2 AlignmentPivot(TextAnchor a);

// Width and height of `text` drawn at `fontSize`, in canvas pixels.
using TextMeasure = std::function<glm::vec2(std::string_view text, float fontSize)>;

class Text : public Graphic {
 public:
  // Labels usually sit on the graphic that takes the touch (a button's image); a text that should
  // take touches itself turns raycastTarget on.
  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 36.f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  // Best fit: the largest whole size in [bestFitMinSize, bestFitMaxSize] that fits the rectangle
  // (bestFitMaxSize 0 means fontSize).
  bool bestFit = false;
  float bestFitMinSize = 10.f;
  float bestFitMaxSize = 0.f;

  // The size to draw at inside a box of `box` canvas pixels. Without best fit, or without a
  // measure, it is fontSize.
  float ResolveFontSize(glm::vec2 box, const TextMeasure& measure) const;

  static void Reflect(Reflector<Text>& r);
};

}  // namespace eng
