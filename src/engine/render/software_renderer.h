#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/cache/texture.h"
#include "engine/node.h"
#include "engine/render/drawable.h"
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

 private:
  using Placement = NodePlacements::Placement;  // regions index regions_
  // Draws `root`'s subtree as if its parent's space were mapped by `base`.
  void drawSubtree(SoftwareCanvas& canvas, Node& root, const AffineTransform& base);
  const Placement& placementOf(Node* node, Node* root);
  int addRegion(const ClipRegion& region);
  int stencilRegion(const StencilSource::Stencil& stencil, const AffineTransform& world, int parent);
  std::vector<std::uint8_t>& nextMask(std::size_t bytes);

  SoftwareCanvas* canvas_ = nullptr;
  AffineTransform base_;
  std::vector<Node*> order_;
  NodePlacements placements_;
  std::vector<ClipRegion> regions_;  // [0]: the canvas's region when the frame began
  std::vector<std::vector<std::uint8_t>> masks_;
  std::size_t masksUsed_ = 0;
  TexturePtr coverage_;                       // where stencils are drawn, kept transparent between uses
  std::unique_ptr<SoftwareRenderer> nested_;  // draws stencils (which may hold clipping nodes themselves)
};

}  // namespace felt
