/*
 * Draws a sprite frame in nine slices at the node's content size. Both factories refuse a missing
 * image, and the path version wraps the whole texture in a frame and hands it to the other.
 */
#include "engine/widgets/scale9_sprite.h"

#include "engine/widgets/nine_slice.h"

namespace felt {

Scale9Sprite::Ptr Scale9Sprite::create(Assets& assets, const std::string& imagePath, Rect capInsets) {
  TexturePtr texture = assets.textures().addImage(imagePath);
  if (!texture) return nullptr;
  // Copied beforehand because the next call moves the texture away, and the order in which
  // arguments are evaluated is not fixed.
  std::string key = texture->key();
  return createWithSpriteFrame(SpriteFrame::wholeOf(std::move(texture), std::move(key)), capInsets);
}

Scale9Sprite::Ptr Scale9Sprite::createWithSpriteFrame(SpriteFramePtr frame, Rect capInsets) {
  if (!frame) return nullptr;
  auto s = std::make_shared<Scale9Sprite>();
  s->setAnchorPoint({0.5f, 0.5f});
  s->capInsets_ = capInsets;
  s->setSpriteFrame(std::move(frame));
  return s;
}

Size Scale9Sprite::getOriginalSize() const {
  if (!frame_) return {};
  return {static_cast<float>(frame_->rect.w), static_cast<float>(frame_->rect.h)};
}

void Scale9Sprite::setSpriteFrame(SpriteFramePtr frame) {
  setNeedsRedraw();
  if (!frame) return;
  bool first = !frame_;
  frame_ = std::move(frame);
  // Only the first frame sets the size; later ones are stretched to the size already in use.
  if (first) setContentSize(getOriginalSize());
}

void Scale9Sprite::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  if (frame_)
    drawNineSlice(canvas, world, *frame_, capInsets_, getContentSize(), opacity, getDisplayedColor());
}

}  // namespace felt
