/*
 * Picks the fit from the frame's aspect ratio; a height of zero counts as ratio 0, hence
 * FixedWidth.
 */
#include "app/display_settings.h"

namespace felt {

DisplaySettings displaySettingsForFrame(double frameWidth, double frameHeight) {
  DisplaySettings settings;
  const double ratio = frameHeight > 0 ? frameWidth / frameHeight : 0;
  settings.fit = ratio >= 1.78 ? FitPolicy::FixedHeight : FitPolicy::FixedWidth;
  return settings;
}

}  // namespace felt
