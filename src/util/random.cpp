#include "util/random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace felt {

std::uint64_t Random::setRandomSeed(const Clock& clock) {
  std::string digits = std::to_string(static_cast<std::int64_t>(std::floor(clock.now())));
  std::reverse(digits.begin(), digits.end());
  std::uint64_t value = std::stoull(digits.substr(0, 6));
  seed(value);
  return value;
}

double Random::fraction() {
  // 53 random bits: every double in [0, 1) the draw can give is equally likely.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

std::int64_t getRangeRandom(Random& random, std::int64_t min, std::int64_t max) {
  if (min == max) return min;
  if (min > max) std::swap(min, max);
  auto drawn = static_cast<std::uint64_t>(random.fraction() * 1000000);
  // Unsigned arithmetic: the span of the widest ranges does not fit a signed integer.
  std::uint64_t span = static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min) + 1;
  std::uint64_t offset = span == 0 ? drawn : drawn % span;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(min) + offset);
}

}  // namespace felt
