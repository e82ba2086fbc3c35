#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/widgets/image_slot.h"
#include "engine/widgets/widget.h"

namespace felt {

// An image widget. Unless nine-slice is on (or content adaptation is off),
// its content size is the image's size.
class ImageView : public Widget, public Drawable {
 public:
  using Ptr = std::shared_ptr<ImageView>;

  explicit ImageView(Assets& assets) : assets_(assets) {}
  static Ptr create(Assets& assets, const std::string& image = "",
                    TextureResType type = TextureResType::LOCAL);

  // False, with the old image kept, when the image cannot be loaded.
  bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  const std::string& getRenderFile() const { return image_.path; }
  const SpriteFramePtr& getSpriteFrame() const { return image_.frame; }
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(Rect insets) {
    capInsets_ = insets;
    setNeedsRedraw();
  }
  Rect getCapInsets() const { return capInsets_; }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 protected:
  void onAdaptChanged() override;

 private:
  Assets& assets_;
  ImageSlot image_;
  bool scale9_ = false;
  Rect capInsets_;
};

}  // namespace felt
