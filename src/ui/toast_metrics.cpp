/*
 * Works out a toast's size from its byte count alone, without measuring glyphs.
 */
#include "ui/toast_metrics.h"

#include <cmath>

namespace felt {

namespace {

constexpr float kPointsPerByte = 13;
constexpr float kMargin = 70;
constexpr float kLineHeight = 60;

}  // namespace

ToastMetrics toastMetrics(std::string_view content, bool portrait, Size winSize) {
  const float textWidth = static_cast<float>(content.size()) * kPointsPerByte;
  ToastMetrics m;
  float width = textWidth + kMargin;
  float height = kLineHeight;
  if (portrait) {
    // With a winSize height of 720 the cap is 684: 60 bytes need 780 + 70 = 850, so the background
    // becomes 684 by 120 and the text box 614 by 120.
    const auto cap = static_cast<float>(0.95 * winSize.height);
    if (width > cap) {
      width = cap;
      m.textBox = Size(width - kMargin, kLineHeight * std::ceil(textWidth / width));
    }
    height = kLineHeight * std::ceil(textWidth / width);
  }
  m.background = Size(width, height);
  return m;
}

}  // namespace felt
