#include "platform/core/Random.h"

namespace eng {
namespace {

// xoshiro256** (Blackman and Vigna), seeded through splitmix64 so that any seed, 0 included,
// gives a well-mixed non-zero state.
struct State {
  std::uint64_t s[4];
};

std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

State Seeded(std::uint64_t seed) {
  State st;
  for (auto& w : st.s) w = SplitMix(seed);
  return st;
}

State& Global() {
  static State state = Seeded(Random::kDefaultSeed);
  return state;
}

constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(std::uint64_t seed) { Global() = Seeded(seed); }

std::uint64_t Random::Next() {
  auto& s = Global().s;
  const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - static_cast<std::int64_t>(minInclusive));
  // Lemire's multiply-and-reject: no modulo bias, and one multiplication in the common case.
  std::uint64_t x = Next() >> 32;
  std::uint64_t m = x * span;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  if (low < span) {
    const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      x = Next() >> 32;
      m = x * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(m >> 32));
}

float Random::Value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches 1 as well as 0.
  constexpr float kScale = 1.0f / 16777215.0f;
  return static_cast<float>(Next() >> 40) * kScale;
}

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  const float v = min + (max - min) * Value();
  // Rounding in the multiply-add may step just past max.
  return v > max ? max : v;
}

}  // namespace eng
