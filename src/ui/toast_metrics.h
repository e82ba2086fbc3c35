#pragma once

#include <optional>
#include <string_view>

#include "engine/geometry.h"

namespace felt {

// How big a toast is drawn: its background and, when the text has to wrap,
// the fixed box of its text. Sizes follow the text's length in UTF-8 bytes
// (13 points a byte plus 70 of margin, one 60-point line); in portrait the
// width is capped at 95% of the screen's short side and the text wraps.
struct ToastMetrics {
  Size background;
  std::optional<Size> textBox;
};

// `winSize` is the landscape window size, as gt keeps it in either mode.
ToastMetrics toastMetrics(std::string_view content, bool portrait, Size winSize);

}  // namespace felt
