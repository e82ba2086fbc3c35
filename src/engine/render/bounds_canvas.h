#pragma once

#include <vector>

#include "engine/render/canvas.h"

namespace felt {

class Node;

// A canvas that paints nothing and keeps the box around everything drawn
// on it, in canvas points: where a drawing can have touched pixels.
class BoundsCanvas final : public Canvas {
 public:
  BoundsCanvas(int width, int height) : width_(width), height_(height) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  void fillRect(const AffineTransform& world, const Rect& rect, Color4B color,
                BlendFunc blend = kBlendAlpha) override;
  void drawImage(const AffineTransform& world, const Texture& image, PixelRect source, const Rect& dest,
                 std::uint8_t opacity, Color3B tint = {}, BlendFunc blend = kBlendAlpha, bool flipX = false,
                 bool flipY = false) override;

  bool empty() const { return !any_; }
  // Meaningless while empty().
  const Rect& bounds() const { return bounds_; }
  void reset() { any_ = false; }

  // Everything `root`'s subtree draws, its parent's space mapped by `base`
  // (clipping inside it ignored: the box is an upper bound). `order` is the
  // caller's scratch buffer.
  void addTree(Node& root, const AffineTransform& base, std::vector<Node*>& order);

 private:
  void add(const AffineTransform& world, const Rect& rect);

  int width_, height_;
  bool any_ = false;
  Rect bounds_;
};

}  // namespace felt
