/*
 * Creates image nodes and draws a region of a texture stretched over the node's content size.
 * Images and textures are wrapped in a sprite frame, so every change of picture ends in
 * setSpriteFrame(), which stores the frame and resizes the node. A null image makes the factories
 * return nullptr and the setters keep the current picture.
 */
#include "engine/widgets/sprite.h"

namespace felt {

Sprite::Ptr Sprite::create() {
  auto sprite = std::make_shared<Sprite>();
  sprite->setAnchorPoint({0.5f, 0.5f});
  return sprite;
}

Sprite::Ptr Sprite::create(Assets& assets, const std::string& imagePath) {
  TexturePtr texture = assets.textures().addImage(imagePath);
  return texture ? createWithTexture(std::move(texture)) : nullptr;
}

Sprite::Ptr Sprite::createWithSpriteFrameName(Assets& assets, const std::string& frameName) {
  SpriteFramePtr frame = assets.spriteFrames().getSpriteFrame(frameName);
  if (!frame) {
    assets.log().line("sprite frame not found: " + frameName);
    return nullptr;
  }
  return createWithSpriteFrame(std::move(frame));
}

Sprite::Ptr Sprite::createWithSpriteFrame(SpriteFramePtr frame) {
  if (!frame) return nullptr;
  auto sprite = create();
  sprite->setSpriteFrame(std::move(frame));
  return sprite;
}

Sprite::Ptr Sprite::createWithTexture(TexturePtr texture) {
  if (!texture) return nullptr;
  auto sprite = create();
  sprite->setTexture(std::move(texture));
  return sprite;
}

bool Sprite::setTexture(Assets& assets, const std::string& imagePath) {
  TexturePtr texture = assets.textures().addImage(imagePath);
  if (!texture) return false;
  setTexture(std::move(texture));
  return true;
}

void Sprite::setTexture(TexturePtr texture) {
  setNeedsRedraw();
  if (!texture) return;
  // Read before the call below, where the order of evaluating arguments is not fixed and the
  // pointer might already have been moved from.
  std::string key = texture->key();
  setSpriteFrame(SpriteFrame::wholeOf(std::move(texture), std::move(key)));
}

void Sprite::setSpriteFrame(SpriteFramePtr frame) {
  setNeedsRedraw();
  if (!frame) return;
  frame_ = std::move(frame);
  // Replaces any size set earlier. After a 64 by 32 frame the node is 64 by 32, and a later
  // setContentSize() stretches the picture.
  setContentSize({static_cast<float>(frame_->rect.w), static_cast<float>(frame_->rect.h)});
}

void Sprite::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  // A sprite from the plain create() has no frame until one is set.
  if (!frame_) return;
  Size s = getContentSize();
  canvas.drawImage(world, *frame_->texture, frame_->rect, {0, 0, s.width, s.height}, opacity,
                   getDisplayedColor(), blend_, flipX_, flipY_);
}

}  // namespace felt
