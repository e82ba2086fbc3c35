/*
 * Draws a slice of one image, cutting the source and the destination by the same percentage so the
 * picture is revealed rather than squeezed.
 */
#include "engine/widgets/loading_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/render/pixel_math.h"

namespace felt {

LoadingBar::Ptr LoadingBar::create(Assets& assets, const std::string& image, float percent) {
  auto bar = std::make_shared<LoadingBar>(assets);
  bar->setAnchorPoint({0.5f, 0.5f});
  if (!image.empty()) bar->loadTexture(image);
  bar->setPercent(percent);
  return bar;
}

bool LoadingBar::loadTexture(const std::string& name, TextureResType type) {
  setNeedsRedraw();
  if (!image_.load(assets_, name, type)) return false;
  setContentSize(image_.size());
  return true;
}

void LoadingBar::setPercent(float percent) {
  setNeedsRedraw();
  // NaN is caught first because std::clamp would pass it through.
  percent_ = std::isnan(percent) ? 0 : std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  if (image_.empty() || percent_ <= 0) return;
  const SpriteFrame& f = *image_.frame;
  Size box = getContentSize();
  // At 25 percent, a frame 200 wide in a box 400 wide gives 50 source pixels drawn 100 wide.
  int srcW = clampToInt(f.rect.w * percent_ / 100);
  float w = box.width * percent_ / 100;
  if (srcW <= 0) return;
  PixelRect src{f.rect.x, f.rect.y, srcW, f.rect.h};
  Rect dst{0, 0, w, box.height};
  if (direction_ == Direction::RIGHT) {
    // Keeps the right end of the image: in that example the source starts at 150 and the
    // destination at 300.
    src.x = f.rect.x + f.rect.w - srcW;
    dst.origin.x = box.width - w;
  }
  canvas.drawImage(world, *f.texture, src, dst, opacity, getDisplayedColor());
}

}  // namespace felt
