/*
 * Chooses a fit policy from the frame's shape, then scales and centres the design area by it.
 */
#include "app/display_settings.h"

namespace felt {

DisplaySettings displaySettingsForFrame(double frameWidth, double frameHeight) {
  DisplaySettings settings;
  const double ratio = frameHeight > 0 ? frameWidth / frameHeight : 0;
  settings.fit = ratio >= 1.78 ? FitPolicy::FixedHeight : FitPolicy::FixedWidth;
  return settings;
}

DesignArea designAreaOnFrame(int frameWidth, int frameHeight, double designWidth, double designHeight) {
  DesignArea area;
  if (frameWidth <= 0 || frameHeight <= 0 || designWidth <= 0 || designHeight <= 0) return area;
  const DisplaySettings display = displaySettingsForFrame(frameWidth, frameHeight);
  const double scale =
      display.fit == FitPolicy::FixedWidth ? frameWidth / designWidth : frameHeight / designHeight;
  area.scale = static_cast<float>(scale);
  // Adding 0.5 rounds to the nearest pixel: a 1334x750 design on a 1000x750 frame keeps its width,
  // so the height is 562.2, cut to 562, and y becomes 94.
  area.width = static_cast<int>(designWidth * scale + 0.5);
  area.height = static_cast<int>(designHeight * scale + 0.5);
  area.x = (frameWidth - area.width) / 2;
  area.y = (frameHeight - area.height) / 2;
  return area;
}

}  // namespace felt
