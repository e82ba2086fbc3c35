/*
 * Finds an image, either as a frame of a loaded sheet or as a whole file, and draws it stretched
 * over a box or cut in nine slices.
 */
#include "engine/widgets/image_slot.h"

#include "engine/widgets/nine_slice.h"

namespace felt {

bool ImageSlot::load(Assets& assets, const std::string& name, TextureResType type) {
  SpriteFramePtr loaded;
  if (type == TextureResType::PLIST) {
    loaded = assets.spriteFrames().getSpriteFrame(name);
    if (!loaded) assets.log().line("sprite frame not found: " + name);
  } else {
    loaded = SpriteFrame::wholeOf(assets.textures().addImage(name), name);
  }
  if (!loaded) return false;
  // Only a found image gets this far, so frame and path change together and a failed load leaves
  // both as they were.
  frame = std::move(loaded);
  path = name;
  return true;
}

Size ImageSlot::size() const {
  if (!frame) return {};
  return {static_cast<float>(frame->rect.w), static_cast<float>(frame->rect.h)};
}

void ImageSlot::draw(Canvas& canvas, const AffineTransform& world, Size box, bool scale9,
                     const Rect& capInsets, std::uint8_t opacity, Color3B tint) const {
  if (!frame) return;
  if (scale9) return drawNineSlice(canvas, world, *frame, capInsets, box, opacity, tint);
  canvas.drawImage(world, *frame->texture, frame->rect, {0, 0, box.width, box.height}, opacity, tint);
}

}  // namespace felt
