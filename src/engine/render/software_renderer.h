#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/cache/texture.h"
#include "engine/node.h"
#include "engine/render/drawable.h"
#include "engine/render/frame_damage.h"
#include "engine/render/node_placements.h"
#include "engine/render/software_canvas.h"

namespace felt {

// Paints a node tree in the engine's draw order in software: the fallback
// when no GPU context opens. The root's parent space is the canvas space.
// Clipping goes by boxes and coverage masks. Keeps its scratch buffers
// between frames.
class SoftwareRenderer {
 public:
  SoftwareRenderer();
  ~SoftwareRenderer();
  SoftwareRenderer(const SoftwareRenderer&) = delete;
  SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

  void drawTree(SoftwareCanvas& canvas, Node& root);
  // Draws the tree, its parent's space mapped by `base`, onto a canvas that
  // holds the frame drawn last: only what changed since is cleared to
  // `background` and drawn again. Returns what was redrawn.
  FrameDamage::Outcome drawKept(SoftwareCanvas& canvas, Node& root, const AffineTransform& base,
                                Color4B background, FrameDamage& damage);

 private:
  using Placement = NodePlacements::Placement;  // regions index regions_
  // Draws `root`'s subtree as if its parent's space were mapped by `base`.
  void drawSubtree(SoftwareCanvas& canvas, Node& root, const AffineTransform& base);
  void begin(SoftwareCanvas& canvas, Node& root, const AffineTransform& base);
  // Draws the collected order; with `boxes`, only what touches `frame`.
  void drawCollected(SoftwareCanvas& canvas, Node& root, const std::vector<PixelBox>* boxes,
                     const PixelBox& frame);
  const Placement& placementOf(Node* node, Node* root);
  int addRegion(const ClipRegion& region, std::uint64_t key);
  int stencilRegion(const StencilSource::Stencil& stencil, const AffineTransform& world, int parent);
  std::vector<std::uint8_t>& nextMask(std::size_t bytes);

  SoftwareCanvas* canvas_ = nullptr;
  AffineTransform base_;
  std::vector<Node*> order_;
  NodePlacements placements_;
  std::vector<ClipRegion> regions_;        // [0]: the canvas's region when the frame began
  std::vector<std::uint64_t> regionKeys_;  // per region: changes when the clip may have
  std::vector<PixelBox> boxes_;            // per drawable: what it may touch
  std::vector<std::vector<std::uint8_t>> masks_;
  std::size_t masksUsed_ = 0;
  TexturePtr coverage_;                       // where stencils are drawn, kept transparent between uses
  std::unique_ptr<SoftwareRenderer> nested_;  // draws stencils (which may hold clipping nodes themselves)
};

}  // namespace felt
