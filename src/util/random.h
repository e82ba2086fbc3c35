#pragma once

#include <cstdint>
#include <random>

#include "platform/clock.h"

namespace felt {

// The client's random generator: one per run, seeded from the clock at start.
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) : engine_(seed) {}

  void seed(std::uint64_t seed) { engine_.seed(seed); }
  // Seeds from the clock: the whole seconds as decimal text, reversed, first
  // six characters (the last six digits read backwards). Returns the seed.
  std::uint64_t setRandomSeed(const Clock& clock);
  // A fraction from 0 (inclusive) to 1 (exclusive).
  double fraction();

 private:
  std::mt19937_64 engine_;
};

// A random integer from min to max inclusive: min itself when they are equal
// (nothing drawn), else the whole part of fraction * 1000000 modulo the span,
// plus min. With min above max the two are swapped.
std::int64_t getRangeRandom(Random& random, std::int64_t min, std::int64_t max);

}  // namespace felt
