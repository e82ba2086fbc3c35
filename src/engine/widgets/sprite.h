#pragma once

#include <memory>
#include <string>

#include "engine/cache/assets.h"
#include "engine/node.h"
#include "engine/render/blend.h"
#include "engine/render/drawable.h"

namespace felt {

// An image, a sprite frame or a texture drawn over the node's content size.
// Negative scales and the flip flags mirror it.
class Sprite : public Node, public Drawable {
 public:
  using Ptr = std::shared_ptr<Sprite>;

  static Ptr create();
  // nullptr when the image cannot be loaded (the texture cache logs why).
  static Ptr create(Assets& assets, const std::string& imagePath);
  static Ptr createWithSpriteFrameName(Assets& assets, const std::string& frameName);
  static Ptr createWithSpriteFrame(SpriteFramePtr frame);
  static Ptr createWithTexture(TexturePtr texture);

  // Showing a new image resets the content size to the image's size.
  bool setTexture(Assets& assets, const std::string& imagePath);
  void setTexture(TexturePtr texture);
  void setSpriteFrame(SpriteFramePtr frame);
  const SpriteFramePtr& getSpriteFrame() const { return frame_; }
  TexturePtr getTexture() const { return frame_ ? frame_->texture : nullptr; }

  BlendFunc getBlendFunc() const { return blend_; }
  void setBlendFunc(BlendFunc blend) {
    blend_ = blend;
    setNeedsRedraw();
  }
  bool isFlippedX() const { return flipX_; }
  bool isFlippedY() const { return flipY_; }
  void setFlippedX(bool flip) {
    flipX_ = flip;
    setNeedsRedraw();
  }
  void setFlippedY(bool flip) {
    flipY_ = flip;
    setNeedsRedraw();
  }
  const GLProgramStatePtr& getGLProgramState() const { return programState_; }
  void setGLProgramState(GLProgramStatePtr state) { programState_ = std::move(state); }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 private:
  SpriteFramePtr frame_;
  BlendFunc blend_ = kBlendAlpha;
  bool flipX_ = false;
  bool flipY_ = false;
  GLProgramStatePtr programState_;
};

}  // namespace felt
