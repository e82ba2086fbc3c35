#pragma once

#include <cmath>

namespace felt {

// Float to int for pixel and index arithmetic. Out-of-range and NaN inputs
// (a hostile position or size from a layout or a script) would make a plain
// cast undefined; they are clamped instead, NaN counting as 0.
inline int clampToInt(float v, float limit = 1 << 24) {
  if (!(v == v)) return 0;
  if (v > limit) return static_cast<int>(limit);
  if (v < -limit) return static_cast<int>(-limit);
  return static_cast<int>(v);
}

inline int floorPixel(float v) {
  return clampToInt(std::floor(v));
}
inline int ceilPixel(float v) {
  return clampToInt(std::ceil(v));
}

}  // namespace felt
