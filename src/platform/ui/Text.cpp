/*
 * Works out where a text block sits in its rectangle and which font size it is drawn at. Best fit
 * searches whole sizes by calling the measure it is handed, so no glyph data is needed here.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace eng {

glm::vec2 AlignmentPivot(TextAnchor a) {
  const int i = static_cast<int>(a);
  if (i < 0 || i > 8) return {0.5f, 0.5f};
  // The enum runs row by row from the top, three to a row: UpperRight is 2, giving (1, 1), and
  // LowerLeft is 6, giving (0, 0).
  return {0.5f * static_cast<float>(i % 3), 1.f - 0.5f * static_cast<float>(i / 3)};
}

float Text::ResolveFontSize(glm::vec2 box, const TextMeasure& measure) const {
  if (!bestFit || !measure) return fontSize;
  float hi = bestFitMaxSize > 0.f ? bestFitMaxSize : fontSize;
  float lo = bestFitMinSize;
  // The negated comparisons also reject NaN sizes.
  if (!(lo > 0.f) || !(hi >= lo)) {
    log::Error("Text '" + name() + "': best fit sizes " + std::to_string(lo) + ".." + std::to_string(hi) +
               " are not a range; drawing at fontSize");
    return fontSize;
  }
  auto fits = [&](float size) {
    const glm::vec2 e = measure(text, size);
    return e.x <= box.x && e.y <= box.y;
  };
  int a = static_cast<int>(std::ceil(lo));
  int b = static_cast<int>(std::floor(hi));
  if (b < a || !fits(static_cast<float>(a))) return lo;  // nothing fits: the smallest allowed
  // Largest whole size that fits; measurements grow with the size.
  while (a < b) {
    // Rounded up so that the range always shrinks: with a = 10 and b = 11, rounding down would
    // give mid = 10, and a = mid would loop forever. Size a is known to fit throughout.
    const int mid = a + (b - a + 1) / 2;
    if (fits(static_cast<float>(mid))) {
      a = mid;
    } else {
      b = mid - 1;
    }
  }
  return static_cast<float>(a);
}

void Text::Reflect(Reflector<Text>& r) {
  r.base<Graphic>()
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold)
      .field("bestFit", &Text::bestFit)
      .field("bestFitMinSize", &Text::bestFitMinSize)
      .field("bestFitMaxSize", &Text::bestFitMaxSize);
}

}  // namespace eng
