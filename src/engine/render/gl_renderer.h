#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/node.h"
#include "engine/render/drawable.h"
#include "engine/render/frame_damage.h"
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

// Paints a node tree on the GPU in the engine's draw order. Upright
// rectangular clips narrow the scissor box. Other clipping nodes use the
// stencil buffer: its value at a pixel is how many of the enclosing stencil
// regions cover it, so content draws where it equals the depth. Stencils
// are drawn with the coverage threshold in the shader, within the scissor
// (a shaped stencil's region is narrowed to the box around its drawings); a
// stencil that holds clipping nodes itself is drawn into a coverage texture
// first.
class GlRenderer {
 public:
  explicit GlRenderer(GlDevice& device, std::size_t level = 0);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Binds the pass, clears it to `background` (else keeps its colour and
  // clears only the stencil) and draws `root` as if its parent's space were
  // mapped by `base`. With `coverageRef` set, draws white wherever a drawing
  // passes that coverage threshold (a stencil's coverage image). With
  // `damage`, the pass holds the previous frame and only what changed since
  // is cleared and drawn again; a whole frame then goes to
  // `wholeFramebuffer` when one is given (a target of the same size).
  // Returns what was redrawn.
  FrameDamage::Outcome draw(const GlPass& pass, Node& root, const AffineTransform& base,
                            std::optional<Color4B> background, int coverageRef = GlCanvas::kNoCoverage,
                            FrameDamage* damage = nullptr,
                            std::optional<GLuint> wholeFramebuffer = std::nullopt);
  // Draw calls of the last draw, stencil passes included.
  int lastDrawCalls() const { return drawCalls_; }

 private:
  // A clip region. Rectangle regions only narrow the box and share the
  // stencil state of the region around them (`owner`); stencil regions are
  // their own owners.
  struct Region {
    int owner = 0;   // the stencil region whose stencil applies
    int parent = 0;  // of a stencil region: the owner of the enclosing region
    int depth = 0;   // stencil regions from the root to the owner
    bool empty = false;
    AffineTransform world;  // of the clipping node
    std::optional<Rect> rect;
    std::optional<StencilSource::Stencil> stencil;
    PixelBox box;           // pass pixels that may be drawn
    std::uint64_t key = 0;  // changes when the clip may have
  };
  void begin(Node& root, const AffineTransform& base);
  void paint(GlCanvas& canvas, Node& root, const AffineTransform& base);
  void drawCollected(GlCanvas& canvas, Node& root);
  const NodePlacements::Placement& placementOf(Node* node, Node* root);
  int regionFor(Node* node, const NodePlacements::Placement& p);
  std::optional<PixelBox> uprightBox(const AffineTransform& world, const Rect& rect) const;
  void setScissor(GlCanvas& canvas, const PixelBox& box);
  // Whether all `drawable` draws lies inside `box` (pass pixels).
  bool within(Drawable& drawable, Node& node, const AffineTransform& world, const PixelBox& box);
  void enter(GlCanvas& canvas, int region);
  void push(GlCanvas& canvas, int region);
  void pop(GlCanvas& canvas);
  void drawStencil(GlCanvas& canvas, const Region& region);
  void contentState(int depth);

  GlDevice& device_;
  const GlFunctions& gl_;
  std::size_t level_;
  GlPass pass_;
  AffineTransform toPixels_;  // canvas points to pass pixels
  bool scissors_ = false;     // off while painting straight into a stencil
  PixelBox frame_;            // what this pass redraws
  PixelBox scissor_;          // the box applied
  bool scissorApplied_ = false;
  std::vector<PixelBox> boxes_;  // per drawable of order_, when damage is tracked
  std::vector<Node*> scratch_;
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
