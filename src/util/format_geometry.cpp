/*
 * Measures straight moves between two script points: length, duration and direction. pointOf turns
 * a table into a Point only if both coordinates are numbers, and its callers answer 0 otherwise.
 */
#include "util/format_geometry.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace felt::publicUtils {

namespace {

struct Point {
  double x, y;
};

std::optional<Point> pointOf(const Value& v) {
  Value x = v.get("x"), y = v.get("y");
  if (!x.isNumber() || !y.isNumber()) return std::nullopt;
  return Point{x.asNumber(), y.asNumber()};
}

}  // namespace

double getDistance(const Value& from, const Value& to) {
  auto a = pointOf(from), b = pointOf(to);
  if (!a || !b) return 0;
  return std::hypot(b->x - a->x, b->y - a->y);
}

double getRunTime(const Value& distance, const Value& speed) {
  if (!distance.isNumber() || !speed.isNumber()) return 0.0001;
  return distance.asNumber() / speed.asNumber();
}

double getAngleByPos(const Value& from, const Value& to) {
  auto a = pointOf(from), b = pointOf(to);
  if (!a || !b) return 0;
  // atan2 keeps the quadrant and needs no division, so equal x values work: (0,0) to (0,5) gives
  // 90, to (-3,0) gives 180.
  return std::atan2(b->y - a->y, b->x - a->x) * 180 / std::numbers::pi;
}

}  // namespace felt::publicUtils
