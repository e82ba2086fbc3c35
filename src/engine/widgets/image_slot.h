#pragma once

#include <string>

#include "engine/cache/assets.h"
#include "engine/render/canvas.h"

namespace felt {

// Where a widget's image comes from: a file, or a frame of a loaded sheet.
enum class TextureResType { LOCAL = 0, PLIST = 1 };

// One image a widget shows, drawn plain-stretched or in nine slices.
struct ImageSlot {
  SpriteFramePtr frame;
  std::string path;

  // False (the slot unchanged, the cache having logged why) when the image
  // cannot be found.
  bool load(Assets& assets, const std::string& name, TextureResType type);
  bool empty() const { return !frame; }
  Size size() const;
  void draw(Canvas& canvas, const AffineTransform& world, Size box, bool scale9, const Rect& capInsets,
            std::uint8_t opacity, Color3B tint) const;
};

}  // namespace felt
