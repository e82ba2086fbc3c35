#pragma once

namespace felt {

enum class FitPolicy { FixedWidth, FixedHeight };

struct DisplaySettings {
  double designWidth = 1334;
  double designHeight = 750;
  FitPolicy fit = FitPolicy::FixedWidth;
  bool showFrameRate = false;
  int diagnosticsLevel = 0;
};

// Decided once from the frame: narrower than 1.78 keeps the design width on
// screen, wider keeps the design height.
DisplaySettings displaySettingsForFrame(double frameWidth, double frameHeight);

// Where the design area lands on a frame of pixels under the fit policy:
// scaled to keep its width (or height) on screen and centred, the rest of
// the frame left as black bars. In pixels, origin at the lower left.
struct DesignArea {
  int x = 0, y = 0, width = 0, height = 0;
  float scale = 1;  // pixels per design point
};
DesignArea designAreaOnFrame(int frameWidth, int frameHeight, double designWidth, double designHeight);

}  // namespace felt
