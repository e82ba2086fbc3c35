/*
 * Pins the seeding rule and the exact arithmetic of ranged draws. Generators with equal seeds give
 * equal draws, and the tests use this: a twin generator predicts results or shows whether a draw
 * was used up. Clocks are set by hand, so seeds are fixed.
 */
#include "util/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace felt {
namespace {

TEST(RandomSeed, IsTheLastSixDigitsOfTheSecondsReadBackwards) {
  struct Case {
    double now;
    std::uint64_t seed;
  } cases[] = {
      {1796083200.0, 2380},    // "0023806971" -> "002380"
      {1796083201.9, 102380},  // the fraction is dropped
      {123.0, 321},            // fewer than six digits: all of them
  };
  for (const auto& c : cases) {
    Random random;
    EXPECT_EQ(random.setRandomSeed(ManualClock(c.now)), c.seed) << c.now;
  }
}

TEST(RandomSeed, SameSecondSameDrawsNextSecondOthers) {
  Random a, b, c;
  a.setRandomSeed(ManualClock(1796083200.1));
  b.setRandomSeed(ManualClock(1796083200.8));
  c.setRandomSeed(ManualClock(1796083201.0));
  // Kept in a variable because a second call would give the next draw of a, not the one to
  // compare.
  double fa = a.fraction();
  EXPECT_EQ(fa, b.fraction());
  EXPECT_NE(fa, c.fraction());
}

TEST(RandomFraction, StaysInTheHalfOpenUnitRange) {
  Random random(7);
  for (int i = 0; i < 10000; ++i) {
    double r = random.fraction();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST(GetRangeRandom, EqualBoundsGiveTheBoundWithoutADraw) {
  Random used(42), fresh(42);
  EXPECT_EQ(getRangeRandom(used, 5, 5), 5);
  // Both generators began with the same seed, so equal next draws show that getRangeRandom took
  // none.
  EXPECT_EQ(used.fraction(), fresh.fraction());
}

TEST(GetRangeRandom, IsTheMillionthsOfTheDrawModuloTheSpanPlusMin) {
  Random random(99), twin(99);
  for (int i = 0; i < 100; ++i) {
    // The span counts both bounds, 20 - 10 + 1 = 11. A draw of 0.5 gives 500000 % 11 = 6, so the
    // result is 16.
    std::int64_t expected = static_cast<std::int64_t>(std::floor(twin.fraction() * 1000000)) % 11 + 10;
    ASSERT_EQ(getRangeRandom(random, 10, 20), expected);
  }
}

TEST(GetRangeRandom, ReachesBothBoundsAndNothingOutside) {
  Random random(3);
  bool low = false, high = false;
  for (int i = 0; i < 1000; ++i) {
    std::int64_t v = getRangeRandom(random, -1, 1);
    ASSERT_GE(v, -1);
    ASSERT_LE(v, 1);
    low = low || v == -1;
    high = high || v == 1;
  }
  EXPECT_TRUE(low && high);
}

TEST(GetRangeRandom, ReversedAndExtremeBoundsStayInRange) {
  Random random(5);
  for (int i = 0; i < 100; ++i) {
    std::int64_t v = getRangeRandom(random, 9, 3);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 9);
  }
  constexpr auto lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  // The span of all 64-bit values does not fit into 64 bits. A draw yields at most 999999
  // millionths, so the result stays within the first million values above lo.
  std::int64_t wide = getRangeRandom(random, lo, hi);
  EXPECT_GE(wide, lo);
  EXPECT_LT(wide, lo + 1000000);
}

}  // namespace
}  // namespace felt
