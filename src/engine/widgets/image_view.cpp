/*
 * Shows one image at the widget's content size, which onAdaptChanged copies from the image after a
 * load while adaptation is on and nine-slice is off.
 */
#include "engine/widgets/image_view.h"

namespace felt {

ImageView::Ptr ImageView::create(Assets& assets, const std::string& image, TextureResType type) {
  auto v = std::make_shared<ImageView>(assets);
  v->setAnchorPoint({0.5f, 0.5f});
  if (!image.empty()) v->loadTexture(image, type);
  return v;
}

bool ImageView::loadTexture(const std::string& name, TextureResType type) {
  setNeedsRedraw();
  if (name.empty() || !image_.load(assets_, name, type)) return false;
  onAdaptChanged();
  return true;
}

void ImageView::setScale9Enabled(bool enabled) {
  setNeedsRedraw();
  scale9_ = enabled;
  // A nine-slice image is stretched to a size chosen by the caller, so adaptation goes off;
  // disabling nine-slice does not turn it back on.
  if (enabled) ignoreContentAdaptWithSize(false);
}

void ImageView::onAdaptChanged() {
  if (isIgnoreContentAdaptWithSize() && !scale9_ && !image_.empty()) setContentSize(image_.size());
}

void ImageView::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  image_.draw(canvas, world, getContentSize(), scale9_, capInsets_, opacity, getDisplayedColor());
}

}  // namespace felt
