#pragma once

#include "base/value.h"

namespace felt::publicUtils {

// The speed the game scenes fly emojis at.
inline constexpr int emojiSpeed = 900;

// Points are tables with numeric `x` and `y`.
// The straight-line distance; 0 when a point or a coordinate is missing.
double getDistance(const Value& from, const Value& to);
// distance / speed; 0.0001 when either is missing or not a number.
double getRunTime(const Value& distance, const Value& speed);
// The direction from `from` to `to` in degrees, -180 to 180; 0 when a point
// or a coordinate is missing.
double getAngleByPos(const Value& from, const Value& to);

}  // namespace felt::publicUtils
