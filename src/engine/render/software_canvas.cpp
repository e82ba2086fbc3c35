/*
 * Draws filled rectangles and images into an SDL surface on the CPU. Each drawing maps node space,
 * with y up, to rows counted from the top, bounds itself with boundsOf(), and then takes a
 * per-line path when unrotated or rasterize() when not. Pixels are blended, or in coverage mode
 * only marked in the alpha where they pass the threshold. The clip stack and the coverage setting
 * are shared state that must be set before drawing. Pixels are written as four bytes in r, g, b, a
 * order, so the target surface must have that layout.
 */
#include "engine/render/software_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/cache/texture.h"
#include "engine/render/pixel_math.h"

namespace felt {
namespace {

inline float factor(BlendFactor f, float sa, float da) {
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 1;
    case BlendFactor::SrcAlpha:
      return sa;
    case BlendFactor::OneMinusSrcAlpha:
      return 1 - sa;
    case BlendFactor::DstAlpha:
      return da;
    case BlendFactor::OneMinusDstAlpha:
      return 1 - da;
  }
  return 1;
}

// The half rounds to nearest, and adding it after the clamp cannot overflow: 255.5 is cut to 255.
inline std::uint8_t clampByte(float v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// Straight-alpha "over" in integers: the common case, kept cheap.
inline void blendOver(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
  // Clear and opaque pixels skip the arithmetic; an opaque one replaces the target outright.
  if (a == 0) return;
  if (a == 255) {
    d[0] = static_cast<std::uint8_t>(r), d[1] = static_cast<std::uint8_t>(g),
    d[2] = static_cast<std::uint8_t>(b), d[3] = 255;
    return;
  }
  // x / 255, rounded, without a division.
  auto div255 = [](unsigned x) { return static_cast<std::uint8_t>(((x + 128) * 257) >> 16); };
  unsigned inv = 255 - a;
  // Source 200 at alpha 128 over 100 is 200 * 128 + 100 * 127 = 38300, which div255 turns into
  // 150.
  d[0] = div255(r * a + d[0] * inv);
  d[1] = div255(g * a + d[1] * inv);
  d[2] = div255(b * a + d[2] * inv);
  // An opaque target stays opaque: alpha 128 over 255 gives 128 + 127.
  d[3] = static_cast<std::uint8_t>(a + div255(d[3] * inv));
}

inline void blendPixel(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a, BlendFunc blend) {
  if (blend == kBlendAlpha) return blendOver(d, r, g, b, a);
  float sa = a / 255.0f, da = d[3] / 255.0f;
  // Both factors are worked out before any byte is written, since the target's alpha is one of
  // their inputs and is overwritten last.
  float fs = factor(blend.src, sa, da), fd = factor(blend.dst, sa, da);
  d[0] = clampByte(r * fs + d[0] * fd);
  d[1] = clampByte(g * fs + d[1] * fd);
  d[2] = clampByte(b * fs + d[2] * fd);
  d[3] = clampByte(a * fs + d[3] * fd);
}

// One row of an unrotated, untinted image over the target: column i of the
// row shows source byte offset cols[i] (none when negative), where the mask
// (if any) allows.
void overRow(std::uint8_t* drow, const std::uint8_t* srow, const int* cols, std::size_t n,
             const std::uint8_t* mask) {
  // The mask is tested once for the row here, which keeps the test out of the unmasked loop.
  if (!mask) {
    for (std::size_t i = 0; i < n; ++i) {
      if (cols[i] < 0) continue;
      const std::uint8_t* s = srow + cols[i];
      blendOver(drow + i * 4, s[0], s[1], s[2], s[3]);
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (cols[i] < 0 || !mask[i]) continue;
    const std::uint8_t* s = srow + cols[i];
    blendOver(drow + i * 4, s[0], s[1], s[2], s[3]);
  }
}

}  // namespace

// Boxes that do not overlap give an end at or before the start, so loops over the result run zero
// times.
PixelBox PixelBox::intersect(const PixelBox& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

SoftwareCanvas::SoftwareCanvas(SDL_Surface* target)
    : target_(target), width_(target->w), height_(target->h) {}

void SoftwareCanvas::clear(Color4B c) {
  SDL_FillRect(target_, nullptr, SDL_MapRGBA(target_->format, c.r, c.g, c.b, c.a));
}

// Rounds outward, so partly covered pixels count. Rows are flipped: on a canvas 100 high, y from
// 10 to 30 becomes rows 70 to 90.
PixelBox SoftwareCanvas::pixelsAround(const Rect& r) const {
  return {floorPixel(r.getMinX()), floorPixel(height_ - r.getMaxY()), ceilPixel(r.getMaxX()),
          ceilPixel(height_ - r.getMinY())};
}

// Gives the pixels whose centres lie in the rectangle, the lower edge counting and the upper not,
// so touching rectangles share no pixel. Edges 2.5 and 5.5 give 2 and 5, that is pixels 2, 3 and
// 4.
PixelBox SoftwareCanvas::pixelsCentredIn(const AffineTransform& world, const Rect& rect) const {
  PixelBox all{0, 0, width_, height_};
  AffineTransform flip{1, 0, 0, -1, 0, static_cast<float>(height_)};
  AffineTransform full = flip * world;
  // A rotated rectangle is no pixel box, so the whole canvas is returned and the caller must test
  // further.
  if (full.b != 0 || full.c != 0) return all;
  if (full.a == 0 || full.d == 0 || rect.size.width <= 0 || rect.size.height <= 0) return {};
  Rect r = full.applyToRect(rect);
  PixelBox box{ceilPixel(r.getMinX() - 0.5f), ceilPixel(r.getMinY() - 0.5f), ceilPixel(r.getMaxX() - 0.5f),
               ceilPixel(r.getMaxY() - 0.5f)};
  return box.intersect(all);
}

ClipRegion SoftwareCanvas::clipRegion() const {
  if (!clips_.empty()) return clips_.back();
  ClipRegion whole;
  whole.box = {0, 0, width_, height_};
  return whole;
}

// Each entry is already cut by the ones below it, so drawing reads only the top and popClip() just
// drops it. An inherited mask carries over.
void SoftwareCanvas::pushClip(const Rect& r) {
  ClipRegion region = clipRegion();
  region.box = region.box.intersect(pixelsAround(r));
  clips_.push_back(region);
}

void SoftwareCanvas::pushClip(const ClipRegion& r) {
  ClipRegion region = clipRegion();
  region.box = region.box.intersect(r.box);
  // A new mask replaces the inherited one and is not combined with it; without a new one the
  // inherited mask stays. The boxes are intersected either way.
  if (r.mask) {
    region.mask = r.mask;
    region.maskX0 = r.maskX0, region.maskY0 = r.maskY0, region.maskStride = r.maskStride;
  }
  clips_.push_back(region);
}

void SoftwareCanvas::popClip() {
  if (!clips_.empty()) clips_.pop_back();
}

void SoftwareCanvas::setCoverage(int alphaRef) {
  // The test in put() is "greater than", so 254 is the highest threshold that a fully opaque pixel
  // can still pass.
  coverageRef_ = std::clamp(alphaRef, -1, 254);
  touched_ = {};
}

inline void SoftwareCanvas::put(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a,
                                BlendFunc blend) const {
  // Colour and blend are ignored in coverage mode. With threshold 127, alpha 128 sets the target's
  // alpha to 255, while 127 leaves the pixel as it was.
  if (coverageRef_ != kNoCoverage) {
    if (static_cast<int>(a) > coverageRef_) d[3] = 255;
    return;
  }
  blendPixel(d, r, g, b, a, blend);
}

// Besides giving the clipped box, this records it in `touched_` while in coverage mode, so each
// drawing path must go through here. The record is of boxes, and may hold pixels that were not
// marked.
PixelBox SoftwareCanvas::boundsOf(const AffineTransform& world, const Rect& rect) {
  AffineTransform flip{1, 0, 0, -1, 0, static_cast<float>(height_)};
  Rect b = (flip * world).applyToRect(rect);
  PixelBox box{floorPixel(b.getMinX()), floorPixel(b.getMinY()), ceilPixel(b.getMaxX()),
               ceilPixel(b.getMaxY())};
  box = box.intersect(clips_.empty() ? PixelBox{0, 0, width_, height_} : clips_.back().box);
  if (coverageRef_ != kNoCoverage && !box.empty()) {
    // The first box is taken as it is, because joining it to an empty one would stretch it to
    // corners that mean nothing.
    touched_ = touched_.empty() ? box
                                : PixelBox{std::min(touched_.x0, box.x0), std::min(touched_.y0, box.y0),
                                           std::max(touched_.x1, box.x1), std::max(touched_.y1, box.y1)};
  }
  return box;
}

// Walks the target's pixels and maps each centre back into node space, so a rotated shape gets no
// holes. `shade` receives the target pixel and that position. The surface is not locked here;
// callers do it.
template <typename Shade>
void SoftwareCanvas::rasterize(const AffineTransform& world, const Rect& rect, Shade shade) {
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  PixelBox box = boundsOf(world, rect);
  if (box.empty()) return;
  AffineTransform flip{1, 0, 0, -1, 0, static_cast<float>(height_)};
  AffineTransform full = flip * world;
  // A transform squashed to a line or point has no inverse and covers no area.
  if (full.a * full.d - full.b * full.c == 0) return;
  AffineTransform inv = full.inverse();
  auto* pixels = static_cast<std::uint8_t*>(target_->pixels);
  const float minX = rect.getMinX(), maxX = rect.getMaxX(), minY = rect.getMinY(), maxY = rect.getMaxY();
  for (int py = box.y0; py < box.y1; ++py) {
    // The position is computed in full at each row's start and then stepped by the inverse's x
    // column, so rounding errors do not build up from row to row.
    Vec2 p = inv.apply({box.x0 + 0.5f, py + 0.5f});
    std::uint8_t* row = pixels + py * target_->pitch;
    const std::uint8_t* mask = maskRow(box.x0, py);
    for (int px = box.x0; px < box.x1; ++px, p.x += inv.a, p.y += inv.b) {
      // The box is larger than a rotated rectangle, so each centre is tested. Written as a negated
      // "inside", it also drops NaN positions.
      if (!(p.x >= minX && p.x < maxX && p.y >= minY && p.y < maxY)) continue;
      // The mask row was fetched for box.x0, so its index counts from there.
      if (mask && !mask[px - box.x0]) continue;
      shade(row + px * 4, p.x, p.y);
    }
  }
}

void SoftwareCanvas::fillRect(const AffineTransform& world, const Rect& rect, Color4B c, BlendFunc blend) {
  if (shadesNothing(c.a, blend)) return;
  AffineTransform flip{1, 0, 0, -1, 0, static_cast<float>(height_)};
  AffineTransform full = flip * world;
  if (full.b == 0 && full.c == 0 && full.a != 0 && full.d != 0) {
    // Unrotated: the pixels whose centres fall inside form a box.
    PixelBox box = boundsOf(world, rect).intersect(pixelsCentredIn(world, rect));
    if (box.empty()) return;
    // One row answers for the whole box, since a clip region either has a mask or has none.
    const bool masked = maskRow(box.x0, box.y0) != nullptr;
    // An opaque colour simply replaces the pixels under these two blends, so SDL can fill the box.
    // In coverage mode the alpha still comes out as 255, which is above any threshold.
    if (!masked && c.a == 255 && (blend == kBlendAlpha || blend == kBlendDisable)) {
      SDL_Rect sr{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
      SDL_FillRect(target_, &sr, SDL_MapRGBA(target_->format, c.r, c.g, c.b, 255));
      return;
    }
    SDL_LockSurface(target_);
    auto* pixels = static_cast<std::uint8_t*>(target_->pixels);
    for (int py = box.y0; py < box.y1; ++py) {
      std::uint8_t* d = pixels + py * target_->pitch + box.x0 * 4;
      const std::uint8_t* mask = maskRow(box.x0, py);
      for (int i = 0, n = box.x1 - box.x0; i < n; ++i, d += 4)
        if (!mask || mask[i]) put(d, c.r, c.g, c.b, c.a, blend);
    }
    SDL_UnlockSurface(target_);
    return;
  }
  SDL_LockSurface(target_);
  rasterize(world, rect, [&](std::uint8_t* d, float, float) { put(d, c.r, c.g, c.b, c.a, blend); });
  SDL_UnlockSurface(target_);
}

void SoftwareCanvas::drawImage(const AffineTransform& world, const Texture& texture, PixelRect src,
                               const Rect& dest, std::uint8_t opacity, Color3B tint, BlendFunc blend,
                               bool flipX, bool flipY) {
  const SDL_Surface* image = texture.surface();
  if (!image || src.w <= 0 || src.h <= 0 || shadesNothing(opacity, blend)) return;
  // The source is cut to the image before the scale is taken, so what is left of it spreads over
  // the whole of `dest`.
  src.w = std::min(src.w, image->w - src.x);
  src.h = std::min(src.h, image->h - src.y);
  if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0) return;
  const auto* sp = static_cast<const std::uint8_t*>(image->pixels);
  const int pitch = image->pitch;
  // Source pixels per unit of `dest`: 16 pixels over a width of 32 give 0.5. A zero width gives no
  // usable scale, but then no position passes the range tests below either.
  const float sx = src.w / dest.size.width, sy = src.h / dest.size.height;
  const float minX = dest.getMinX(), maxY = dest.getMaxY(), minY = dest.getMinY(), maxX = dest.getMaxX();
  const bool plain = tint == Color3B{} && opacity == 255;
  auto shade = [&](std::uint8_t* d, const std::uint8_t* s) {
    if (plain) return put(d, s[0], s[1], s[2], s[3], blend);
    // Division cuts downwards: 200 tinted by 128 gives 100. Only the alpha takes the opacity.
    put(d, s[0] * tint.r / 255u, s[1] * tint.g / 255u, s[2] * tint.b / 255u, s[3] * opacity / 255u, blend);
  };
  // Locked after the early returns, so the two ways out from here each need their own unlock.
  SDL_LockSurface(target_);
  AffineTransform flip{1, 0, 0, -1, 0, static_cast<float>(height_)};
  AffineTransform full = flip * world;
  if (full.b == 0 && full.c == 0 && full.a != 0 && full.d != 0) {
    // Unrotated: every column maps to one source column and every row to
    // one source row, so the mapping is worked out once per line.
    PixelBox box = boundsOf(world, dest);
    // A member, so its storage is reused by later images.
    columns_.clear();
    for (int px = box.x0; px < box.x1; ++px) {
      float u = (px + 0.5f - full.tx) / full.a;
      // Minus one keeps the list in step with the target's columns while marking this one as
      // outside `dest`.
      if (!(u >= minX && u < maxX)) {
        columns_.push_back(-1);
        continue;
      }
      float fu = flipX ? maxX - u : u - minX;
      // Stored as a byte offset. With src.x 8, src.w 16, scale 0.5 and fu 5.5 the column is 8 + 2,
      // offset 40. The minimum guards against rounding up to src.w at the far edge.
      columns_.push_back((src.x + std::min(src.w - 1, static_cast<int>(fu * sx))) * 4);
    }
    auto* pixels = static_cast<std::uint8_t*>(target_->pixels);
    // overRow() knows nothing of tint, other blends or coverage, so it is used only when none of
    // them applies.
    const bool direct = plain && blend == kBlendAlpha && coverageRef_ == kNoCoverage;
    for (int py = box.y0; py < box.y1; ++py) {
      float v = (py + 0.5f - full.ty) / full.d;
      if (!(v >= minY && v < maxY)) continue;
      float fv = flipY ? v - minY : maxY - v;
      const std::uint8_t* srow = sp + (src.y + std::min(src.h - 1, static_cast<int>(fv * sy))) * pitch;
      std::uint8_t* drow = pixels + py * target_->pitch + box.x0 * 4;
      const std::size_t n = columns_.size();
      const int* cols = columns_.data();
      const std::uint8_t* mask = maskRow(box.x0, py);
      if (direct) {
        overRow(drow, srow, cols, n, mask);
      } else if (plain && coverageRef_ != kNoCoverage) {
        const int ref = coverageRef_;  // a local, so the writes below cannot alias it
        for (std::size_t i = 0; i < n; ++i)
          if (cols[i] >= 0 && (!mask || mask[i]) && srow[cols[i] + 3] > ref) drow[i * 4 + 3] = 255;
      } else {
        for (std::size_t i = 0; i < n; ++i)
          if (cols[i] >= 0 && (!mask || mask[i])) shade(drow + i * 4, srow + cols[i]);
      }
    }
    SDL_UnlockSurface(target_);
    return;
  }
  // rasterize() passes only positions inside `dest`, so `fu` and `fv` do not go negative here.
  rasterize(world, dest, [&](std::uint8_t* d, float u, float v) {
    float fu = flipX ? maxX - u : u - minX;
    // Image rows run top-down while node space runs bottom-up.
    float fv = flipY ? v - minY : maxY - v;
    // Rounding near the far edges could reach src.w or src.h, one past the last pixel, hence the
    // minimum on both axes.
    int ix = std::min(src.w - 1, static_cast<int>(fu * sx));
    int iy = std::min(src.h - 1, static_cast<int>(fv * sy));
    shade(d, sp + (src.y + iy) * pitch + (src.x + ix) * 4);
  });
  SDL_UnlockSurface(target_);
}

}  // namespace felt
