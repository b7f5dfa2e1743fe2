// The game's deterministic random generator.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/core/Random.h"

namespace {
using eng::Random;

// Each call reseeds the shared generator, so the draws start at the beginning of the seed's
// sequence and leave the generator n steps into it.
std::vector<std::uint64_t> Draw(std::uint64_t seed, int n) {
  Random::Seed(seed);
  std::vector<std::uint64_t> out;
  for (int i = 0; i < n; ++i) out.push_back(Random::Next());
  return out;
}

TEST(Random, MatchesTheReferenceSequenceSoEveryBuildReplaysTheSame) {
  // xoshiro256** with its state filled by splitmix64 from the seed, as published by its authors.
  EXPECT_EQ(Draw(0, 3), (std::vector<std::uint64_t>{0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull,
                                                     0x1a5f849d4933e6e0ull}));
  EXPECT_EQ(Draw(12345, 2), (std::vector<std::uint64_t>{0xbe6a36374160d49bull, 0x214aaa0637a688c6ull}));
}

TEST(Random, ReseedingReplaysAndOtherSeedsDiffer) {
  const auto a = Draw(42, 64);
  EXPECT_EQ(Draw(42, 64), a);
  EXPECT_NE(Draw(43, 64), a);
  EXPECT_NE(Draw(Random::kDefaultSeed, 64), a);
}

TEST(Random, IntRangeStaysInsideAndReachesBothEnds) {
  Random::Seed(7);
  // max is exclusive: {-5, -2} may give -5, -4 or -3. {10, 11} can give only 10, so one draw sets
  // both flags.
  const struct {
    int min, max;
  } ranges[] = {{0, 3}, {-5, -2}, {-1, 1}, {10, 11}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::to_string(r.min) + ".." + std::to_string(r.max));
    bool sawMin = false, sawLast = false;
    for (int i = 0; i < 1000; ++i) {
      const int v = Random::Range(r.min, r.max);
      ASSERT_GE(v, r.min);
      ASSERT_LT(v, r.max);
      sawMin |= v == r.min;
      sawLast |= v == r.max - 1;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawLast);
  }
  // INT_MAX - INT_MIN is 2^32 - 1, so a width computed in int would overflow here.
  for (int i = 0; i < 1000; ++i) {
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
  // Results stuck near one end would still pass the bound above, so both signs have to turn up.
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 100; ++i) {
    const int v = Random::Range(INT_MIN, INT_MAX);
    sawNegative |= v < 0;
    sawPositive |= v > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

// An equal or reversed pair is not an error: Range(5, 2) returns its first argument, 5.
TEST(Random, EmptyRangesGiveTheirMinimum) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
  EXPECT_EQ(Random::Range(3.f, 1.f), 3.f);
}

TEST(Random, IntRangeIsEvenlySpread) {
  Random::Seed(2024);
  std::array<int, 10> counts{};
  constexpr int kDraws = 100000;
  for (int i = 0; i < kDraws; ++i) ++counts[Random::Range(0, 10)];
  for (int c : counts) {
    // 10000 draws are expected in each bucket, and the integer arithmetic gives exclusive limits
    // of 9500 and 10500. The fixed seed makes the outcome repeatable.
    EXPECT_GT(c, kDraws / 10 * 95 / 100);
    EXPECT_LT(c, kDraws / 10 * 105 / 100);
  }
}

TEST(Random, FloatsStayInTheirClosedRange) {
  Random::Seed(11);
  // Each starts at the opposite end, so the draws have to pull lo down and hi up.
  float lo = 1.f, hi = 0.f;
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    // Unlike the int overload, the float one may return its upper end.
    const float r = Random::Range(-2.f, 3.f);
    ASSERT_GE(r, -2.f);
    ASSERT_LE(r, 3.f);
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
}

}  // namespace
