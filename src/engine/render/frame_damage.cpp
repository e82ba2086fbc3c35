/*
 * Compares the drawables of a frame with those of the frame before it and gathers what differs
 * into one pixel box. A frame runs begin, then note for each drawable in draw order, then finish,
 * which makes this frame's entries the reference for the next. note finds a drawable's earlier
 * entry by draw id, and a cursor keeps that lookup cheap while the order holds. The free functions
 * fold clip and stencil state into keys, so that a changed clip shows up as one changed number.
 */
#include "engine/render/frame_damage.h"

#include <algorithm>
#include <bit>

#include "engine/node.h"
#include "engine/render/bounds_canvas.h"
#include "engine/render/drawable.h"
#include "engine/render/pixel_math.h"

namespace felt {

PixelBox unite(const PixelBox& a, const PixelBox& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool sameBox(const PixelBox& a, const PixelBox& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// Multiplying after the xor makes the result depend on the order of the values, and the added
// constant moves a zero key off zero even when the value is zero.
std::uint64_t mixKey(std::uint64_t key, std::uint64_t value) {
  return (key ^ value) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
}

// The bits are folded, not the value, so 0.0f and -0.0f give different keys although they compare
// equal.
std::uint64_t mixKey(std::uint64_t key, float value) {
  return mixKey(key, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value)));
}

std::uint64_t mixKey(std::uint64_t key, const AffineTransform& t) {
  for (float v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) key = mixKey(key, v);
  return key;
}

std::uint64_t mixKey(std::uint64_t key, const PixelBox& box) {
  for (int v : {box.x0, box.y0, box.x1, box.y1}) key = mixKey(key, static_cast<std::uint64_t>(v));
  return key;
}

std::uint64_t stencilKey(const StencilSource::Stencil& stencil, const AffineTransform& world) {
  std::uint64_t key =
      mixKey(mixKey(mixKey(0, world), stencil.alphaThreshold), std::uint64_t{stencil.inverted});
  // A null node adds nothing, so the key of an empty stencil still covers its transform, threshold
  // and inversion.
  std::vector<const Node*> pending{stencil.node};
  while (!pending.empty()) {
    const Node* n = pending.back();
    pending.pop_back();
    if (!n) continue;
    key = mixKey(mixKey(mixKey(key, n->getDrawId()), n->getLookVersion()), n->getNodeToParentTransform());
    // Visibility takes bit 0 and opacity the bits above it: visible at opacity 255 gives 1 | 510 =
    // 511.
    key = mixKey(key, std::uint64_t{n->isVisible()} | std::uint64_t{n->getDisplayedOpacity()} << 1);
    for (const Node::Ptr& child : n->getChildren()) pending.push_back(child.get());
  }
  return key;
}

void FrameDamage::begin(const AffineTransform& toPixels, int width, int height) {
  // Old boxes are in the old target's pixels, so a new size or mapping makes them useless. The
  // negated equality also counts a NaN as a change.
  if (width != width_ || height != height_ ||
      !(toPixels.a == toPixels_.a && toPixels.b == toPixels_.b && toPixels.c == toPixels_.c &&
        toPixels.d == toPixels_.d && toPixels.tx == toPixels_.tx && toPixels.ty == toPixels_.ty))
    forgotten_ = true;
  toPixels_ = toPixels;
  width_ = width;
  height_ = height;
  current_.clear();
  indexBuilt_ = false;
  cursor_ = 0;
  lastMatched_ = -1;
  reordered_ = false;
  damage_ = {};
}

bool FrameDamage::sameLook(const Entry& a, const Entry& b) {
  const AffineTransform &p = a.world, &q = b.world;
  return a.look == b.look && p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx &&
         p.ty == q.ty && a.opacity == b.opacity && a.color.r == b.color.r && a.color.g == b.color.g &&
         a.color.b == b.color.b && a.clipKey == b.clipKey;
}

std::int64_t FrameDamage::previousIndexOf(std::uint64_t id) {
  // A frame that repeats the last one hits here on every call and never builds the index.
  if (cursor_ < previous_.size() && previous_[cursor_].id == id) return static_cast<std::int64_t>(cursor_);
  if (!indexBuilt_) {
    index_.clear();
    index_.reserve(previous_.size());
    for (std::size_t i = 0; i < previous_.size(); ++i) index_.emplace(previous_[i].id, i);
    indexBuilt_ = true;
  }
  const auto it = index_.find(id);
  return it == index_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

PixelBox FrameDamage::measure(Drawable& drawable, const AffineTransform& world, std::uint8_t opacity,
                              const PixelBox& clip) {
  BoundsCanvas bounds(width_, height_);
  drawable.draw(bounds, world, opacity);
  if (bounds.empty()) return {};
  const Rect r = toPixels_.applyToRect(bounds.bounds());
  // A pixel of margin: rasterizers round edges their own way.
  const PixelBox box{floorPixel(r.getMinX()) - 1, floorPixel(r.getMinY()) - 1, ceilPixel(r.getMaxX()) + 1,
                     ceilPixel(r.getMaxY()) + 1};
  return box.intersect(clip).intersect(PixelBox{0, 0, width_, height_});
}

void FrameDamage::damage(const PixelBox& box) {
  damage_ = unite(damage_, box);
}

PixelBox FrameDamage::note(Node& node, Drawable& drawable, const AffineTransform& world, std::uint8_t opacity,
                           std::uint64_t clipKey, const PixelBox& clip) {
  Entry entry{node.getDrawId(), node.getLookVersion(), world, opacity, node.getDisplayedColor(), clipKey, {}};
  // Matches must come at rising indices. With A, B, C before, noting B (1) and then A (0) is a
  // reorder, while A, a new drawable and B is not.
  const std::int64_t at = previousIndexOf(entry.id);
  if (at >= 0) {
    Entry& before = previous_[static_cast<std::size_t>(at)];
    before.seen = true;
    // What stayed must keep its order: a reorder changes what covers what.
    if (at <= lastMatched_) reordered_ = true;
    lastMatched_ = at;
    cursor_ = static_cast<std::size_t>(at) + 1;
    if (sameLook(before, entry)) {
      entry.box = before.box;
    } else {
      entry.box = measure(drawable, world, opacity, clip);
      // The old place must be repainted too, since what lay behind the drawable shows there now.
      damage(before.box);
      damage(entry.box);
    }
  } else {
    entry.box = measure(drawable, world, opacity, clip);
    damage(entry.box);
  }
  current_.push_back(entry);
  return entry.box;
}

FrameDamage::Outcome FrameDamage::finish() {
  for (const Entry& before : previous_) {
    if (!before.seen) damage(before.box);
  }
  // The swap comes before every return, so even a whole redraw leaves its entries for the next
  // comparison.
  previous_.swap(current_);
  const PixelBox all{0, 0, width_, height_};
  const bool whole = forgotten_ || reordered_;
  forgotten_ = false;
  if (whole) return {true, all};
  const PixelBox box = damage_.intersect(all);
  if (box.empty()) return {};
  // Most of the frame changed: one full redraw costs no more.
  const std::int64_t area = static_cast<std::int64_t>(box.x1 - box.x0) * (box.y1 - box.y0);
  // On a 100 x 100 target, a box of 80 x 70 gives 11200 > 10000 and redraws all; exactly half, 50
  // x 100, stays a box.
  if (2 * area > static_cast<std::int64_t>(width_) * height_) return {true, all};
  return {false, box};
}

}  // namespace felt
