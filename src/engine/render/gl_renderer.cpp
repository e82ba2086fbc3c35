/*
 * Draws a node tree through GL in one pass, clipping with the scissor where a clip is an upright
 * rectangle and with stencil depths elsewhere. draw() collects the nodes in order, gives each a
 * world transform and a clip region, optionally narrows the frame to what changed, then clears and
 * draws. Regions form a chain by index: while drawing, active_ holds the stencil regions now in
 * the stencil buffer, outermost first, and a pixel is visible when its stencil value equals the
 * current depth. Quads are batched, so the canvas is flushed before GL state changes beneath it.
 * Stencils are drawn by a nested renderer one level deeper.
 */
#include "engine/render/gl_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/bounds_canvas.h"
#include "engine/render/pixel_math.h"

namespace felt {
namespace {

// The coverage alpha reference for a threshold: alpha a (0..255) counts when
// a / 255 > threshold; -1 (every drawn pixel) outside 0..1.
int alphaRefOf(float threshold) {
  // Written as a negation so that NaN also gives -1.
  if (!(threshold >= 0 && threshold < 1)) return -1;
  // Alphas are whole numbers, so flooring loses nothing: 0.5 gives 127, and alpha 128 is the first
  // that counts.
  return clampToInt(std::floor(threshold * 255));
}

// Searches the descendants depth first and stops at the first find; drawStencil() uses the answer
// to choose between drawing directly and through a coverage target.
bool holdsClipSource(const Node& node) {
  for (const Node::Ptr& child : node.getChildren()) {
    if (dynamic_cast<const ClipSource*>(child.get()) || holdsClipSource(*child)) return true;
  }
  return false;
}

}  // namespace

GlRenderer::GlRenderer(GlDevice& device, std::size_t level)
    : device_(device), gl_(device.gl()), level_(level) {}

GlRenderer::~GlRenderer() = default;

// Returns what was redrawn. With `damage`, a frame in which nothing changed returns before any GL
// call, leaving the framebuffer as it was.
FrameDamage::Outcome GlRenderer::draw(const GlPass& pass, Node& root, const AffineTransform& base,
                                      std::optional<Color4B> background, int coverageRef, FrameDamage* damage,
                                      std::optional<GLuint> wholeFramebuffer) {
  pass_ = pass;
  const float sx = static_cast<float>(pass.width) / static_cast<float>(std::max(pass.canvasWidth, 1));
  // With a canvas 400 high on 800 pixels at y 0, sy is 2; top row first, canvas y 400 maps to -2 *
  // 400 + 800 = row 0.
  const float sy = static_cast<float>(pass.height) / static_cast<float>(std::max(pass.canvasHeight, 1));
  // GL counts rows from the bottom; a target read back as an image has the
  // canvas's top at row 0.
  toPixels_ = pass.topRowFirst
                  ? AffineTransform{sx,
                                    0,
                                    0,
                                    -sy,
                                    static_cast<float>(pass.x),
                                    static_cast<float>(pass.y) + static_cast<float>(pass.canvasHeight) * sy}
                  : AffineTransform{sx, 0, 0, sy, static_cast<float>(pass.x), static_cast<float>(pass.y)};
  const PixelBox viewport{pass.x, pass.y, pass.x + pass.width, pass.y + pass.height};
  // paint() leaves this off, and a nested renderer may serve both calls.
  scissors_ = true;
  begin(root, base);
  FrameDamage::Outcome outcome{true, viewport};
  if (damage) {
    damage->begin(toPixels_, pass.x + pass.width, pass.y + pass.height);
    // One box per Drawable in draw order, empty ones included, because drawCollected() steps
    // through the list by the same count.
    boxes_.clear();
    for (Node* node : order_) {
      auto* drawable = dynamic_cast<Drawable*>(node);
      if (!drawable) continue;
      const NodePlacements::Placement& p = placementOf(node, &root);
      const Region& region = regions_[static_cast<std::size_t>(p.region)];
      boxes_.push_back(region.empty ? PixelBox{}
                                    : damage->note(*node, *drawable, p.world, node->getDisplayedOpacity(),
                                                   region.key, region.box));
    }
    outcome = damage->finish();
    drawCalls_ = 0;
    if (!outcome.whole && outcome.box.empty()) return outcome;
  }
  frame_ = outcome.whole ? viewport : outcome.box;
  // Stored in pass_, not just bound, because drawStencil() binds pass_.framebuffer again after
  // drawing coverage elsewhere.
  if (outcome.whole && wholeFramebuffer) pass_.framebuffer = *wholeFramebuffer;

  gl_.BindFramebuffer(GL_FRAMEBUFFER, pass_.framebuffer);
  gl_.Viewport(pass.x, pass.y, pass.width, pass.height);
  // glClear obeys the colour and stencil masks, so both are opened first. Stencil 0 is the root
  // region's depth.
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.StencilMask(0xFF);
  gl_.ClearStencil(0);
  // A whole frame clears the whole target (the bars around the viewport
  // too); a partial one only its box.
  if (outcome.whole) {
    gl_.Disable(GL_SCISSOR_TEST);
  } else {
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(frame_.x0, frame_.y0, frame_.x1 - frame_.x0, frame_.y1 - frame_.y0);
  }
  // The scissor was just set without setScissor(), so its remembered box no longer holds.
  scissorApplied_ = false;
  if (background) {
    const Color4B c = *background;
    gl_.ClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    gl_.Clear(GL_STENCIL_BUFFER_BIT);
  }
  gl_.Disable(GL_STENCIL_TEST);
  drawCalls_ = 0;
  stencilPasses_ = 0;
  {
    GlCanvas canvas(device_, pass.canvasWidth, pass.canvasHeight, pass.topRowFirst);
    // push() and pop() change the canvas's coverage for their own drawing and return to this value
    // for content.
    contentRef_ = coverageRef;
    if (coverageRef != GlCanvas::kNoCoverage) {
      canvas.setCoverage(coverageRef);
      canvas.setSolid(true);
    }
    drawCollected(canvas, root);
    canvas.flush();
    canvas.setSolid(false);
    canvas.setCoverage(GlCanvas::kNoCoverage);
    drawCalls_ = canvas.drawCalls();
  }
  gl_.Disable(GL_STENCIL_TEST);
  gl_.Disable(GL_SCISSOR_TEST);
  scissorApplied_ = false;
  // A non-empty list switches culling on in drawCollected().
  if (damage) boxes_.clear();
  return outcome;
}

// Finds a node's transform and clip by recursing up to the root, caching each ancestor on the way,
// so regionFor() runs once per node. The returned reference lasts only until another placement is
// added.
const NodePlacements::Placement& GlRenderer::placementOf(Node* node, Node* root) {
  if (const NodePlacements::Placement* known = placements_.find(node)) return *known;
  NodePlacements::Placement p;
  if (node == root || !node->getParent()) {
    p.world = base_ * node->getNodeToParentTransform();
  } else {
    // A copy: adding entries may move the table.
    const NodePlacements::Placement parent = placementOf(node->getParent(), root);
    p.world = parent.world * node->getNodeToParentTransform();
    p.region = parent.childRegion;
  }
  // A clipping node is itself drawn under p.region; only its children get the new region.
  p.childRegion = regionFor(node, p);
  return placements_.add(node, p);
}

// Gives the pixel box of a rectangle the scissor can clip to, an empty box if it has no area, or
// nothing if it is rotated or skewed and needs the stencil.
std::optional<PixelBox> GlRenderer::uprightBox(const AffineTransform& world, const Rect& rect) const {
  const AffineTransform full = toPixels_ * world;
  if (full.b != 0 || full.c != 0) return std::nullopt;
  if (full.a == 0 || full.d == 0 || !(rect.size.width > 0 && rect.size.height > 0)) return PixelBox{};
  // The pixels whose centres the rectangle covers, as rasterizing it would.
  const Rect r = full.applyToRect(rect);
  // The far edges are exclusive. Edges at 10.2 and 20.7 give 10 and 21: pixels 10 to 20, whose
  // centres run from 10.5 to 20.5.
  return PixelBox{ceilPixel(r.getMinX() - 0.5f), ceilPixel(r.getMinY() - 0.5f), ceilPixel(r.getMaxX() - 0.5f),
                  ceilPixel(r.getMaxY() - 0.5f)};
}

// Returns the region for the node's children: the node's own region when it adds no clip, else a
// new one. A scissor region keeps the outer owner and depth; a stencil region owns itself and is
// one deeper.
int GlRenderer::regionFor(Node* node, const NodePlacements::Placement& p) {
  auto* clipper = dynamic_cast<ClipSource*>(node);
  if (!clipper) return p.region;
  // A reference into regions_, so it must not be used after the push_back below, which may move
  // the elements.
  const Region& outer = regions_[static_cast<std::size_t>(p.region)];
  Region region;
  region.owner = outer.owner;
  region.parent = outer.parent;
  region.depth = outer.depth;
  region.empty = outer.empty;
  region.box = outer.box;
  region.world = p.world;
  std::optional<Rect> rect;
  AffineTransform rectWorld = p.world;
  if (auto* source = dynamic_cast<StencilSource*>(clipper)) {
    std::optional<StencilSource::Stencil> stencil = source->stencil();
    if (!stencil || !stencil->node) return p.region;
    if (!stencil->node->isVisible()) {
      // An invisible stencil covers nothing.
      if (stencil->inverted) return p.region;
      region.empty = true;
    }
    region.stencil = stencil;
    if (stencil->rect && !stencil->inverted) {
      rect = stencil->rect;
      // The rectangle is in the stencil node's space, hence that node's own transform on top.
      rectWorld = p.world * stencil->node->getNodeToParentTransform();
    }
  } else if (auto local = clipper->clipRectInNodeSpace()) {
    rect = local;
  } else {
    return p.region;
  }
  const std::optional<PixelBox> upright = rect ? uprightBox(rectWorld, *rect) : std::nullopt;
  if (upright) {
    // A scissor box, no stencil.
    region.stencil.reset();
    // Intersecting means a nested clip can only shrink the visible box.
    region.box = outer.box.intersect(*upright);
    region.key = mixKey(mixKey(outer.key, std::uint64_t{1}), region.box);
  } else {
    region.rect = region.stencil ? std::nullopt : rect;
    // The parent is the enclosing stencil region, skipping scissor ones. With root 0, scissor
    // region 1 and a rotated clip 2 inside it, region 2 has parent 0 and depth 1.
    region.parent = outer.owner;
    region.depth = outer.depth + 1;
    // The index this region will get from the push_back below.
    region.owner = static_cast<int>(regions_.size());
    region.key =
        region.stencil
            ? mixKey(outer.key, stencilKey(*region.stencil, p.world))
            : mixKey(mixKey(mixKey(mixKey(mixKey(outer.key, p.world), rect->origin.x), rect->origin.y),
                            rect->size.width),
                     rect->size.height);
    // An inverted stencil shows what lies outside its drawing, so its bounds can't narrow the box.
    if (region.stencil && !region.stencil->inverted) {
      // Nothing shows beyond what the stencil draws.
      BoundsCanvas bounds(pass_.canvasWidth, pass_.canvasHeight);
      bounds.addTree(*region.stencil->node, p.world, scratch_);
      if (bounds.empty()) {
        region.box = {};
      } else {
        const Rect r = toPixels_.applyToRect(bounds.bounds());
        region.box = region.box.intersect(PixelBox{floorPixel(r.getMinX()) - 1, floorPixel(r.getMinY()) - 1,
                                                   ceilPixel(r.getMaxX()) + 1, ceilPixel(r.getMaxY()) + 1});
      }
    }
  }
  // Regions nested inside copy this flag, so a whole subtree clipped to nothing is skipped.
  if (region.box.empty()) region.empty = true;
  regions_.push_back(region);
  return static_cast<int>(regions_.size() - 1);
}

// Resets the per-pass tables. Region 0 is the whole viewport and stays at the bottom of active_,
// so pass_ must be set before draw() calls this.
void GlRenderer::begin(Node& root, const AffineTransform& base) {
  base_ = base;
  root.collectDrawOrder(order_);
  placements_.reset(order_.size());
  regions_.clear();
  Region all;
  all.box = {pass_.x, pass_.y, pass_.x + pass_.width, pass_.y + pass_.height};
  regions_.push_back(all);
  active_.assign(1, 0);
}

void GlRenderer::setScissor(GlCanvas& canvas, const PixelBox& box) {
  if (!scissors_) return;
  // Keeps a partial redraw from touching pixels outside the frame's box.
  const PixelBox clipped = box.intersect(frame_);
  if (scissorApplied_ && sameBox(clipped, scissor_)) return;
  // Quads batched so far belong under the old scissor.
  canvas.flush();
  gl_.Enable(GL_SCISSOR_TEST);
  // GL rejects negative sizes, so a box turned inside out by the intersection becomes zero wide or
  // high.
  gl_.Scissor(clipped.x0, clipped.y0, std::max(clipped.x1 - clipped.x0, 0),
              std::max(clipped.y1 - clipped.y0, 0));
  scissor_ = clipped;
  scissorApplied_ = true;
}

// Dry-runs the drawing on a canvas that only gathers bounds, then tests the touched pixels,
// rounded outwards, against the box. A drawing that touches nothing counts as inside.
bool GlRenderer::within(Drawable& drawable, Node& node, const AffineTransform& world, const PixelBox& box) {
  BoundsCanvas bounds(pass_.canvasWidth, pass_.canvasHeight);
  drawable.draw(bounds, world, node.getDisplayedOpacity());
  if (bounds.empty()) return true;
  const Rect r = toPixels_.applyToRect(bounds.bounds());
  const PixelBox touched{floorPixel(r.getMinX()), floorPixel(r.getMinY()), ceilPixel(r.getMaxX()),
                         ceilPixel(r.getMaxY())};
  return touched.x0 >= box.x0 && touched.y0 >= box.y0 && touched.x1 <= box.x1 && touched.y1 <= box.y1;
}

void GlRenderer::drawCollected(GlCanvas& canvas, Node& root) {
  // Advances for every Drawable, culled or not, to stay in step with boxes_.
  std::size_t drawn = 0;
  const bool culling = !boxes_.empty();
  for (Node* node : order_) {
    auto* drawable = dynamic_cast<Drawable*>(node);
    if (!drawable) continue;
    // Only what touches the redrawn box.
    if (culling && boxes_[drawn++].intersect(frame_).empty()) continue;
    const NodePlacements::Placement& p = placementOf(node, &root);
    const Region& region = regions_[static_cast<std::size_t>(p.region)];
    if (region.empty) continue;
    const AffineTransform world = p.world;
    const int owner = region.owner;
    // May be widened to the owner's box below, which spares a scissor change and the flush that
    // comes with it.
    PixelBox box = region.box;
    // A drawing wholly inside its rectangle clips needs none: the batch
    // goes on under the scissor around them.
    if (scissors_ && &region != &regions_[static_cast<std::size_t>(owner)] &&
        within(*drawable, *node, world, box))
      box = regions_[static_cast<std::size_t>(owner)].box;
    // Comes before the content's scissor, because entering and leaving regions set scissors of
    // their own.
    if (owner != active_.back()) enter(canvas, owner);
    setScissor(canvas, box);
    drawable->draw(canvas, world, node->getDisplayedOpacity());
  }
  while (active_.size() > 1) pop(canvas);
}

void GlRenderer::paint(GlCanvas& canvas, Node& root, const AffineTransform& base) {
  // Straight into the stencil being pushed, under the scissor set for it.
  scissors_ = false;
  begin(root, base);
  // No boxes means no culling: the stencil's whole tree is drawn.
  boxes_.clear();
  drawCollected(canvas, root);
}

// Moves the stencil from the active chain to the one ending at `region`, redoing only what
// differs. From 0, 2, 5 to region 7 inside 2, it pops 5 and pushes 7.
void GlRenderer::enter(GlCanvas& canvas, int region) {
  path_.clear();
  for (int r = region;; r = regions_[r].parent) {
    path_.push_back(r);
    if (r == 0) break;
  }
  // path_ runs from the region out to the root region; the element at depth
  // i is path_[depth - i]. Keep the common outer part, then stack the rest.
  const int depth = regions_[region].depth;
  // Starts at 1 because both chains begin with the root.
  std::size_t common = 1;
  while (common < active_.size() && static_cast<int>(common) <= depth &&
         active_[common] == path_[static_cast<std::size_t>(depth) - common])
    ++common;
  while (active_.size() > common) pop(canvas);
  // Outermost first, since each push builds on the depth its parent left.
  for (int i = static_cast<int>(common); i <= depth; ++i)
    push(canvas, path_[static_cast<std::size_t>(depth - i)]);
}

// Sets GL up for drawing content at a depth: colour on, stencil only read. Depth 0 is unclipped
// and needs no test.
void GlRenderer::contentState(int depth) {
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  if (depth == 0) {
    gl_.Disable(GL_STENCIL_TEST);
  } else {
    gl_.Enable(GL_STENCIL_TEST);
    gl_.StencilFunc(GL_EQUAL, depth, 0xFF);
  }
}

// Raises the stencil from the enclosing depth to this region's depth wherever the region shows,
// with colour writes off, then returns to the content state.
void GlRenderer::push(GlCanvas& canvas, int index) {
  canvas.flush();
  const Region& region = regions_[static_cast<std::size_t>(index)];
  setScissor(canvas, region.box);
  const int depth = region.depth - 1;
  gl_.Enable(GL_STENCIL_TEST);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const bool inverted = region.stencil && region.stencil->inverted;
  if (inverted) {
    // Everything the enclosing regions show, less what the stencil covers.
    gl_.StencilFunc(GL_EQUAL, depth, 0xFF);
    // First raises everything visible, then lets the stencil's drawing lower it again. At depth 0
    // all pixels become 1, covered ones return to 0, and content passes where the value is 1.
    gl_.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    canvas.setCoverage(-1);
    canvas.fillCanvas();
    canvas.flush();
    gl_.StencilFunc(GL_EQUAL, depth + 1, 0xFF);
    gl_.StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  } else {
    // A raised pixel no longer equals `depth`, so overlapping drawings in a stencil count once.
    gl_.StencilFunc(GL_EQUAL, depth, 0xFF);
    gl_.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  }
  drawStencil(canvas, region);
  canvas.flush();
  canvas.setCoverage(contentRef_);
  ++stencilPasses_;
  active_.push_back(index);
  contentState(region.depth);
}

// Draws the region's shape under the stencil function and operation that push() has set.
void GlRenderer::drawStencil(GlCanvas& canvas, const Region& region) {
  if (region.rect) {
    canvas.setCoverage(-1);
    canvas.fillRect(region.world, *region.rect, {255, 255, 255, 255});
    return;
  }
  const StencilSource::Stencil& stencil = *region.stencil;
  if (stencil.rect && !stencil.inverted) {
    canvas.setCoverage(-1);
    canvas.fillRect(region.world * stencil.node->getNodeToParentTransform(), *stencil.rect,
                    {255, 255, 255, 255});
    return;
  }
  // Made on first use; the deeper level gives it a coverage target separate from this renderer's.
  if (!nested_) nested_ = std::make_unique<GlRenderer>(device_, level_ + 1);
  const int ref = alphaRefOf(stencil.alphaThreshold);
  if (!holdsClipSource(*stencil.node)) {
    // Straight into the stencil, each drawing judged by the shader.
    canvas.setCoverage(ref);
    nested_->paint(canvas, *stencil.node, region.world);
    return;
  }
  // A stencil with clipping nodes of its own: its coverage is drawn apart
  // (with its own stencil), then laid into this one.
  canvas.flush();
  GlTarget* cover = device_.coverageTarget(level_, pass_.canvasWidth, pass_.canvasHeight);
  // With nothing drawn, a plain stencil hides its content and an inverted one hides nothing.
  if (!cover) return;
  GlPass coverPass{cover->framebuffer, 0, 0, cover->width, cover->height, cover->width, cover->height, true};
  // The transparent background leaves alpha 0 wherever the stencil draws nothing; `ref` applies
  // the threshold here.
  nested_->draw(coverPass, *stencil.node, region.world, Color4B{0, 0, 0, 0}, ref);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, pass_.framebuffer);
  gl_.Viewport(pass_.x, pass_.y, pass_.width, pass_.height);
  scissorApplied_ = false;
  setScissor(canvas, region.box);
  // The nested pass ended with the stencil test off and colour writes on, so push()'s state is set
  // up again.
  gl_.Enable(GL_STENCIL_TEST);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const int depth = region.depth - 1;
  gl_.StencilFunc(GL_EQUAL, stencil.inverted ? depth + 1 : depth, 0xFF);
  gl_.StencilOp(GL_KEEP, GL_KEEP, stencil.inverted ? GL_DECR : GL_INCR);
  canvas.resume();
  // The threshold was already applied in the nested pass, so any alpha above 0 counts now.
  canvas.setCoverage(0);
  canvas.fillCanvasWith(cover->color);
}

// Undoes the innermost push without drawing its stencil again, by filling the region's box.
void GlRenderer::pop(GlCanvas& canvas) {
  canvas.flush();
  const Region& region = regions_[static_cast<std::size_t>(active_.back())];
  const int depth = region.depth - 1;
  // The push changed nothing beyond the region's box.
  setScissor(canvas, region.box);
  // Every pixel above the outer depth goes back to it.
  gl_.Enable(GL_STENCIL_TEST);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // GL_LESS passes where `depth` is below the stored value, and GL_REPLACE writes `depth` there.
  // Leaving depth 2, pixels at 2 become 1, while those at 1 or 0 stay.
  gl_.StencilFunc(GL_LESS, depth, 0xFF);
  gl_.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  canvas.setCoverage(-1);
  canvas.fillCanvas();
  canvas.flush();
  canvas.setCoverage(contentRef_);
  active_.pop_back();
  contentState(depth);
}

}  // namespace felt
