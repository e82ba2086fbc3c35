#pragma once

#include <memory>
#include <string>

#include "engine/cache/texture.h"

namespace felt {

// A rectangle of a texture, in texture pixels (origin top-left).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A named part of a texture that a sprite can show.
struct SpriteFrame {
  std::string name;
  TexturePtr texture;
  PixelRect rect;

  static std::shared_ptr<SpriteFrame> wholeOf(TexturePtr texture, std::string name) {
    if (!texture) return nullptr;
    auto f = std::make_shared<SpriteFrame>();
    f->rect = {0, 0, texture->width(), texture->height()};
    f->texture = std::move(texture);
    f->name = std::move(name);
    return f;
  }
};

using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

}  // namespace felt
