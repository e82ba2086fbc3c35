#pragma once

#include <memory>

#include "engine/render/drawable.h"
#include "engine/widgets/widget.h"

namespace felt {

// A panel: a widget of a fixed size with an optional solid background that
// can clip its children to its rectangle.
class Layout : public Widget, public Drawable, public ClipSource {
 public:
  using Ptr = std::shared_ptr<Layout>;

  static Ptr create();

  void setBackGroundColor(Color3B color) {
    bgColor_ = color, hasBg_ = true;
    setNeedsRedraw();
  }
  void setBackGroundColorOpacity(std::uint8_t opacity) {
    bgOpacity_ = opacity;
    setNeedsRedraw();
  }
  bool hasBackGroundColor() const { return hasBg_; }
  Color3B getBackGroundColor() const { return bgColor_; }
  void setClippingEnabled(bool enabled) {
    clipping_ = enabled;
    setNeedsRedraw();
  }
  bool isClippingEnabled() const { return clipping_; }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;
  std::optional<Rect> clipRectInNodeSpace() const override;

 private:
  bool hasBg_ = false;
  Color3B bgColor_;
  std::uint8_t bgOpacity_ = 255;
  bool clipping_ = false;
};

}  // namespace felt
