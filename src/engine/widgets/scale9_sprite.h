#pragma once

#include <memory>
#include <string>

#include "engine/cache/assets.h"
#include "engine/node.h"
#include "engine/render/drawable.h"

namespace felt {

// A stretchable image: its content size is the size it is drawn at, cut in
// nine slices by the cap insets (see drawNineSlice).
class Scale9Sprite : public Node, public Drawable {
 public:
  using Ptr = std::shared_ptr<Scale9Sprite>;

  // nullptr when the image cannot be loaded.
  static Ptr create(Assets& assets, const std::string& imagePath, Rect capInsets = {});
  static Ptr createWithSpriteFrame(SpriteFramePtr frame, Rect capInsets = {});

  Rect getCapInsets() const { return capInsets_; }
  void setCapInsets(Rect insets) {
    capInsets_ = insets;
    setNeedsRedraw();
  }
  Size getPreferredSize() const { return getContentSize(); }
  void setPreferredSize(Size size) { setContentSize(size); }
  Size getOriginalSize() const;
  const SpriteFramePtr& getSpriteFrame() const { return frame_; }
  void setSpriteFrame(SpriteFramePtr frame);

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 private:
  SpriteFramePtr frame_;
  Rect capInsets_;
};

}  // namespace felt
