/*
 * Paints an optional background over the content rectangle and offers that same rectangle for
 * clipping when clipping is on.
 */
#include "engine/widgets/layout.h"

namespace felt {

Layout::Ptr Layout::create() {
  auto l = std::make_shared<Layout>();
  l->ignoreContentAdaptWithSize(false);
  return l;
}

void Layout::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  if (!hasBg_) return;
  Size s = getContentSize();
  // The two opacities multiply: 128 on the panel under 128 gives 64.
  canvas.fillRect(
      world, {0, 0, s.width, s.height},
      {bgColor_.r, bgColor_.g, bgColor_.b, static_cast<std::uint8_t>(bgOpacity_ * opacity / 255)});
}

std::optional<Rect> Layout::clipRectInNodeSpace() const {
  if (!clipping_) return std::nullopt;
  Size s = getContentSize();
  return Rect{0, 0, s.width, s.height};
}

}  // namespace felt
