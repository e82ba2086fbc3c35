/*
 * A widget that reveals its image in proportion to a percentage, measured against whatever content
 * size it has when drawn.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/widgets/image_slot.h"
#include "engine/widgets/widget.h"

namespace felt {

// A progress bar: the first `percent` of its image, from the left or right.
class LoadingBar : public Widget, public Drawable {
 public:
  using Ptr = std::shared_ptr<LoadingBar>;
  // Names the side the filled part is attached to, so LEFT grows rightwards.
  enum class Direction { LEFT, RIGHT };

  explicit LoadingBar(Assets& assets) : assets_(assets) {}
  static Ptr create(Assets& assets, const std::string& image = "", float percent = 0);

  // A successful load resets the content size to the image's, so set a custom size afterwards.
  bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  // Clamped to 0..100.
  void setPercent(float percent);
  float getPercent() const { return percent_; }
  void setDirection(Direction d) {
    direction_ = d;
    setNeedsRedraw();
  }
  Direction getDirection() const { return direction_; }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 private:
  // Held by reference, so it must outlive the bar.
  Assets& assets_;
  ImageSlot image_;
  float percent_ = 0;
  Direction direction_ = Direction::LEFT;
};

}  // namespace felt
