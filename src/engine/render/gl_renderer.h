#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/node.h"
#include "engine/render/drawable.h"
#include "engine/render/gl_canvas.h"
#include "engine/render/gl_device.h"
#include "engine/render/node_placements.h"

namespace felt {

// Where a GPU pass draws: a framebuffer (0 = the window), the viewport in
// its pixels, and the canvas size in points the viewport shows.
struct GlPass {
  GLuint framebuffer = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int canvasWidth = 0, canvasHeight = 0;
  bool topRowFirst = true;
};

// Paints a node tree on the GPU in the engine's draw order. Clipping nodes
// use the stencil buffer: its value at a pixel is how many of the enclosing
// clip regions cover it, so content draws where it equals the depth.
// Stencils are drawn with the coverage threshold in the shader; a stencil
// that holds clipping nodes itself is drawn into a coverage texture first.
class GlRenderer {
 public:
  explicit GlRenderer(GlDevice& device, std::size_t level = 0);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Binds the pass, clears it to `background` (else keeps its colour and
  // clears only the stencil) and draws `root` as if its parent's space were
  // mapped by `base`. With `coverageRef` set, draws white wherever a drawing
  // passes that coverage threshold (a stencil's coverage image).
  void draw(const GlPass& pass, Node& root, const AffineTransform& base, std::optional<Color4B> background,
            int coverageRef = GlCanvas::kNoCoverage);
  // Draw calls of the last draw, stencil passes included.
  int lastDrawCalls() const { return drawCalls_; }

 private:
  struct Region {
    int parent = 0;
    int depth = 0;
    bool empty = false;
    AffineTransform world;  // of the clipping node
    std::optional<Rect> rect;
    std::optional<StencilSource::Stencil> stencil;
  };
  void paint(GlCanvas& canvas, Node& root, const AffineTransform& base);
  const NodePlacements::Placement& placementOf(Node* node, Node* root);
  int regionFor(Node* node, const NodePlacements::Placement& p);
  void enter(GlCanvas& canvas, int region);
  void push(GlCanvas& canvas, int region);
  void pop(GlCanvas& canvas);
  void drawStencil(GlCanvas& canvas, const Region& region);
  void contentState(int depth);

  GlDevice& device_;
  const GlFunctions& gl_;
  std::size_t level_;
  GlPass pass_;
  int contentRef_ = GlCanvas::kNoCoverage;
  AffineTransform base_;
  std::vector<Node*> order_;
  NodePlacements placements_;
  std::vector<Region> regions_;
  std::vector<int> active_;  // the regions whose stencils are applied, outermost first
  std::vector<int> path_;
  int drawCalls_ = 0;
  int stencilPasses_ = 0;
  std::unique_ptr<GlRenderer> nested_;  // draws stencils
};

}  // namespace felt
