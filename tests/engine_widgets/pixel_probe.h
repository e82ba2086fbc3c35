#pragma once

#include <SDL.h>

#include <cmath>
#include <cstdint>

#include "engine/cache/texture.h"
#include "engine/color.h"
#include "engine/geometry.h"

namespace felt::test {

// A pixel of a rendered texture, with y counted from the bottom like scene points.
inline Color4B pixelAt(const Texture& t, int x, int y) {
  auto* p = static_cast<const std::uint8_t*>(t.surface()->pixels) +
            (t.height() - 1 - y) * t.surface()->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

// A texture of one colour, for stencils and contents of known alpha.
inline TexturePtr solidTexture(int w, int h, Color4B c) {
  TexturePtr t = Texture::blank(w, h, "solid");
  SDL_FillRect(t->surface(), nullptr, SDL_MapRGBA(t->surface()->format, c.r, c.g, c.b, c.a));
  return t;
}

// Where a pixel lies against a disc: well inside, well outside, or on its
// anti-aliased rim (not judged).
enum class DiscSide { Inside, Rim, Outside };
inline DiscSide sideOf(Vec2 p, Vec2 centre, float radius) {
  float d = std::hypot(p.x - centre.x, p.y - centre.y);
  if (d < radius * 0.9f) return DiscSide::Inside;
  if (d > radius * 1.06f) return DiscSide::Outside;
  return DiscSide::Rim;
}

}  // namespace felt::test
