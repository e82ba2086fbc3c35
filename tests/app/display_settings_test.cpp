/*
 * Pins how a frame's width-to-height ratio selects the fit policy, and the design size and
 * diagnostics that come with it.
 */
#include "app/display_settings.h"

#include <gtest/gtest.h>

namespace felt {
namespace {

// The last two cases straddle the threshold: 1.78 itself already fixes the height, while 1334 /
// 750 = 1.7787 just misses it. An exclusive comparison or a ratio rounded to two digits would fail
// here.
TEST(DisplaySettings, FitPolicyFollowsTheFrameRatio) {
  struct Case {
    double width, height;
    FitPolicy fit;
  } cases[] = {
      {2000, 1000, FitPolicy::FixedHeight},  // twice as wide as high
      {1024, 768, FitPolicy::FixedWidth},    // 4:3
      {1600, 1000, FitPolicy::FixedWidth},   // 16:10
      {1780, 1000, FitPolicy::FixedHeight},  // exactly 1.78
      {1334, 750, FitPolicy::FixedWidth},    // the design size itself, 1.7787
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displaySettingsForFrame(c.width, c.height).fit, c.fit) << c.width << "x" << c.height;
  }
}

TEST(DisplaySettings, DesignSizeAndDiagnosticsAreFixed) {
  DisplaySettings s = displaySettingsForFrame(1334, 750);
  EXPECT_EQ(s.designWidth, 1334);
  EXPECT_EQ(s.designHeight, 750);
  EXPECT_FALSE(s.showFrameRate);
  EXPECT_EQ(s.diagnosticsLevel, 0);
}

}  // namespace
}  // namespace felt
