/*
 * Draws a node tree through a GlCanvas and clips parts of it with the stencil buffer. paint()
 * walks the drawables in order, finds each one's transform and clip region, and has enter() switch
 * regions before drawing. A pixel's stencil value counts the nested regions that contain it;
 * content at depth n shows where the value equals n. push() raises the value inside a region and
 * pop() lowers it again. Stencil nodes are drawn by a nested renderer with its own lists, so the
 * outer walk's state survives.
 */
#include "engine/render/gl_renderer.h"

#include <cmath>

#include "engine/render/pixel_math.h"

namespace felt {
namespace {

// The coverage alpha reference for a threshold: alpha a (0..255) counts when
// a / 255 > threshold; -1 (every drawn pixel) outside 0..1.
int alphaRefOf(float threshold) {
  // Written as a negation so that NaN also gives -1.
  if (!(threshold >= 0 && threshold < 1)) return -1;
  // A threshold of 0.5 gives floor(127.5) = 127: alpha 128 counts and 127 doesn't.
  return clampToInt(std::floor(threshold * 255));
}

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

void GlRenderer::draw(const GlPass& pass, Node& root, const AffineTransform& base,
                      std::optional<Color4B> background, int coverageRef) {
  pass_ = pass;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
  gl_.Viewport(pass.x, pass.y, pass.width, pass.height);
  // Clears obey the colour and stencil masks, so both are opened first; a mask left by a stencil
  // pass would keep old values.
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.StencilMask(0xFF);
  gl_.ClearStencil(0);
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
    // push() and pop() change the canvas's coverage for their own quads and put this value back
    // afterwards.
    contentRef_ = coverageRef;
    if (coverageRef != GlCanvas::kNoCoverage) {
      canvas.setCoverage(coverageRef);
      canvas.setSolid(true);
    }
    paint(canvas, root, base);
    canvas.flush();
    canvas.setSolid(false);
    canvas.setCoverage(GlCanvas::kNoCoverage);
    drawCalls_ = canvas.drawCalls();
  }
  gl_.Disable(GL_STENCIL_TEST);
}

// Works up to the root or a known ancestor and stores each result, so siblings share their
// parent's work. `region` clips the node itself; `childRegion` clips what is below it.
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
  p.childRegion = regionFor(node, p);
  return placements_.add(node, p);
}

// A node that clips nothing hands on its own region, which costs no stencil pass. Emptiness is
// inherited: whatever lies inside an empty region is skipped too.
int GlRenderer::regionFor(Node* node, const NodePlacements::Placement& p) {
  auto* clipper = dynamic_cast<ClipSource*>(node);
  if (!clipper) return p.region;
  Region region;
  region.parent = p.region;
  region.depth = regions_[p.region].depth + 1;
  region.empty = regions_[p.region].empty;
  region.world = p.world;
  if (auto* source = dynamic_cast<StencilSource*>(clipper)) {
    std::optional<StencilSource::Stencil> stencil = source->stencil();
    if (!stencil || !stencil->node) return p.region;
    if (!stencil->node->isVisible()) {
      // An invisible stencil covers nothing.
      if (stencil->inverted) return p.region;
      region.empty = true;
    }
    region.stencil = stencil;
  } else if (auto local = clipper->clipRectInNodeSpace()) {
    region.rect = local;
  } else {
    return p.region;
  }
  regions_.push_back(region);
  return static_cast<int>(regions_.size() - 1);
}

void GlRenderer::paint(GlCanvas& canvas, Node& root, const AffineTransform& base) {
  base_ = base;
  root.collectDrawOrder(order_);
  placements_.reset(order_.size());
  regions_.clear();
  // Region 0 is the unclipped root at depth 0, and active_ keeps it at the bottom.
  regions_.push_back(Region{});
  active_.assign(1, 0);
  for (Node* node : order_) {
    auto* drawable = dynamic_cast<Drawable*>(node);
    if (!drawable) continue;
    const NodePlacements::Placement& p = placementOf(node, &root);
    if (regions_[p.region].empty) continue;
    const AffineTransform world = p.world;
    // Regions are entered only when a drawable needs them, so a clipper with nothing to draw below
    // it touches no stencil.
    if (p.region != active_.back()) enter(canvas, p.region);
    drawable->draw(canvas, world, node->getDisplayedOpacity());
  }
  while (active_.size() > 1) pop(canvas);
}

// With regions 0, 1, 2 active and region 3 (child of 1) wanted, path_ is 3, 1, 0. The common part
// is 0, 1, so region 2 is popped and 3 pushed.
void GlRenderer::enter(GlCanvas& canvas, int region) {
  path_.clear();
  for (int r = region;; r = regions_[r].parent) {
    path_.push_back(r);
    if (r == 0) break;
  }
  // path_ runs from the region out to the root region; the element at depth
  // i is path_[depth - i]. Keep the common outer part, then stack the rest.
  const int depth = regions_[region].depth;
  std::size_t common = 1;
  while (common < active_.size() && static_cast<int>(common) <= depth &&
         active_[common] == path_[static_cast<std::size_t>(depth) - common])
    ++common;
  while (active_.size() > common) pop(canvas);
  for (int i = static_cast<int>(common); i <= depth; ++i)
    push(canvas, path_[static_cast<std::size_t>(depth - i)]);
}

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

void GlRenderer::push(GlCanvas& canvas, int index) {
  // Quads still waiting belong to the old stencil state and must go out before it changes.
  canvas.flush();
  const Region& region = regions_[static_cast<std::size_t>(index)];
  const int depth = region.depth - 1;
  gl_.Enable(GL_STENCIL_TEST);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const bool inverted = region.stencil && region.stencil->inverted;
  if (inverted) {
    // Everything the enclosing regions show, less what the stencil covers.
    gl_.StencilFunc(GL_EQUAL, depth, 0xFF);
    gl_.StencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    canvas.setCoverage(-1);
    canvas.fillCanvas();
    canvas.flush();
    // Covered pixels fall back to the outer depth and, no longer equal to depth + 1, aren't
    // lowered twice by overlapping drawings.
    gl_.StencilFunc(GL_EQUAL, depth + 1, 0xFF);
    gl_.StencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  } else {
    // A raised pixel no longer equals `depth`, so overlapping drawings count once. At depth 0,
    // covered pixels go from 0 to 1 and stay there.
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
  // Nothing is laid in then: a plain region shows nothing, an inverted one shows everything the
  // outer regions do.
  if (!cover) return;
  GlPass coverPass{cover->framebuffer, 0, 0, cover->width, cover->height, cover->width, cover->height, true};
  nested_->draw(coverPass, *stencil.node, region.world, Color4B{0, 0, 0, 0}, ref);
  // The nested draw bound its own framebuffer, viewport and masks and turned the stencil test off,
  // so the state push() had set is rebuilt here.
  gl_.BindFramebuffer(GL_FRAMEBUFFER, pass_.framebuffer);
  gl_.Viewport(pass_.x, pass_.y, pass_.width, pass_.height);
  gl_.Enable(GL_STENCIL_TEST);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const int depth = region.depth - 1;
  gl_.StencilFunc(GL_EQUAL, stencil.inverted ? depth + 1 : depth, 0xFF);
  gl_.StencilOp(GL_KEEP, GL_KEEP, stencil.inverted ? GL_DECR : GL_INCR);
  canvas.resume();
  // The cover holds opaque white or cleared alpha 0, so a reference of 0 tells the two apart.
  canvas.setCoverage(0);
  canvas.fillCanvasWith(cover->color);
}

void GlRenderer::pop(GlCanvas& canvas) {
  canvas.flush();
  const int depth = regions_[static_cast<std::size_t>(active_.back())].depth - 1;
  // Every pixel above the outer depth goes back to it.
  gl_.Enable(GL_STENCIL_TEST);
  gl_.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // GL_LESS passes where `depth` is below the stored value. Going from depth 2 to 1 turns 2 into 1
  // and leaves 0 and 1 as they are.
  gl_.StencilFunc(GL_LESS, depth, 0xFF);
  gl_.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  canvas.setCoverage(-1);
  canvas.fillCanvas();
  canvas.flush();
  canvas.setCoverage(contentRef_);
  active_.pop_back();
  // Content drawn next belongs to the outer region, so its test must be back before more quads are
  // sent.
  contentState(depth);
}

}  // namespace felt
