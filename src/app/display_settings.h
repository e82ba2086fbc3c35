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

}  // namespace felt
