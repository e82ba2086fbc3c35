/*
 * Checks the distance, run-time and angle helpers on x/y tables, including the fixed results they
 * give for missing or non-numeric input.
 */
#include "util/format_geometry.h"

#include <gtest/gtest.h>

namespace felt {
namespace {

Value point(double x, double y) {
  Value p = Value::table();
  p.set("x", x);
  p.set("y", y);
  return p;
}

TEST(PublicUtils, DistanceIsZeroWhenAPointOrCoordinateIsMissing) {
  Value onlyX = Value::table();
  onlyX.set("x", 3);
  EXPECT_DOUBLE_EQ(publicUtils::getDistance(point(0, 0), point(3, 4)), 5);
  EXPECT_DOUBLE_EQ(publicUtils::getDistance(point(0, 0), Value()), 0);
  EXPECT_DOUBLE_EQ(publicUtils::getDistance(onlyX, point(3, 4)), 0);
}

TEST(PublicUtils, RunTimeIsDistanceOverSpeedOrATinyDefault) {
  // The expected 2 also pins emojiSpeed at 900, since 1800 / 900 = 2.
  EXPECT_DOUBLE_EQ(publicUtils::getRunTime(1800, publicUtils::emojiSpeed), 2);
  EXPECT_DOUBLE_EQ(publicUtils::getRunTime(Value(), 900), 0.0001);
  EXPECT_DOUBLE_EQ(publicUtils::getRunTime(900, "fast"), 0.0001);
}

TEST(PublicUtils, AngleRunsFromMinus180To180) {
  struct Case {
    Value to;
    double degrees;
  } cases[] = {
      {point(1, 0), 0}, {point(0, 1), 90}, {point(-1, 0), 180}, {point(0, -1), -90}, {point(1, 1), 45}};
  // The tolerance absorbs rounding in the conversion to degrees. The point straight to the left
  // must give 180, not -180, so the sign at that edge counts.
  for (const auto& c : cases) EXPECT_NEAR(publicUtils::getAngleByPos(point(0, 0), c.to), c.degrees, 1e-9);
  EXPECT_DOUBLE_EQ(publicUtils::getAngleByPos(Value(), point(1, 1)), 0);
}

}  // namespace
}  // namespace felt
