#pragma once
// The process-wide random generator of the game. It is deterministic: the same seed gives the same
// sequence on every machine and build, so a scripted run with a given seed replays exactly. Without
// a call to Seed() it starts from kDefaultSeed. One thread only, like the rest of the game.
#include <cstdint>

namespace eng {

class Random {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x7261696c6d6f6f72ull;

  static void Seed(std::uint64_t seed);
  // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A number in [min, max], both ends included; min when max < min.
  static float Range(float min, float max);
  // A number in [0, 1], both ends included.
  static float Value();
  // The next raw 64 bits.
  static std::uint64_t Next();
};

}  // namespace eng
