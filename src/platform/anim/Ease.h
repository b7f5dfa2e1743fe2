#pragma once
// Easing curves for tweens and UI animations: progress 0..1 in, eased progress out.
#include <cstdint>

namespace eng {

enum class Ease : std::uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutBack, InSine, OutSine, InOutSine };

// `t` is clamped to 0..1; every curve starts at 0 and ends at 1 (OutBack overshoots in between).
float Evaluate(Ease ease, float t);

}  // namespace eng
