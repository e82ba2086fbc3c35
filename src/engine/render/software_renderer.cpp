/*
 * Paints a node tree into a SoftwareCanvas, turning clipping nodes into regions made of a box and,
 * for shaped stencils, a byte mask. begin() resets the state of a pass, placementOf() then works
 * out world transforms and regions on demand from the root down, and drawCollected() draws each
 * drawable within its region. Stencils take the same path through a nested renderer that draws
 * into a coverage texture. drawKept() puts a damage pass in between, so only drawables touching
 * the changed box are drawn again. canvas_ is set from begin() until the pass ends.
 */
#include "engine/render/software_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/pixel_math.h"

namespace felt {
namespace {

// The coverage canvas's alpha reference for a threshold: alpha a (0..255)
// counts when a / 255 > threshold.
int alphaRefOf(float threshold) {
  // Written as a negation so that NaN also takes the -1 branch, where every shaded pixel counts. A
  // threshold of 0.5 gives floor(127.5) = 127, so alpha 128 counts and 127 does not.
  if (!(threshold >= 0 && threshold < 1)) return -1;
  return clampToInt(std::floor(threshold * 255));
}

}  // namespace

SoftwareRenderer::SoftwareRenderer() = default;
SoftwareRenderer::~SoftwareRenderer() = default;

// regions_ and regionKeys_ share their indices and must grow together. The push may move regions_,
// so no reference into it may be held across this call.
int SoftwareRenderer::addRegion(const ClipRegion& region, std::uint64_t key) {
  regions_.push_back(region);
  regionKeys_.push_back(key);
  return static_cast<int>(regions_.size() - 1);
}

// Hands out buffers kept from earlier passes. Regions point into them, so one is not given out
// again until begin() resets masksUsed_. Old bytes may remain after the resize; the caller has to
// write all of them.
std::vector<std::uint8_t>& SoftwareRenderer::nextMask(std::size_t bytes) {
  if (masksUsed_ == masks_.size()) masks_.emplace_back();
  std::vector<std::uint8_t>& mask = masks_[masksUsed_++];
  mask.resize(bytes);
  return mask;
}

// Recurses up to the root and stores each result, so a shared ancestor is worked out once per pass
// and its stencil drawn once. At the root, base_ takes the place of whatever lies above it.
const SoftwareRenderer::Placement& SoftwareRenderer::placementOf(Node* node, Node* root) {
  if (const Placement* known = placements_.find(node)) return *known;
  Placement p;
  if (node == root || !node->getParent()) {
    p.world = base_ * node->getNodeToParentTransform();
  } else {
    // A copy: adding entries may move the table.
    const Placement parent = placementOf(node->getParent(), root);
    p.world = parent.world * node->getNodeToParentTransform();
    p.region = parent.childRegion;
  }
  // A node is drawn in the region its parent hands down; its own clip applies from its children
  // on.
  p.childRegion = p.region;
  if (auto* clipper = dynamic_cast<ClipSource*>(node)) {
    // Tested before the rectangle, so a stencil source does not fall back to a clip rectangle even
    // when it has no stencil at the moment.
    if (auto* source = dynamic_cast<StencilSource*>(clipper)) {
      if (auto stencil = source->stencil()) p.childRegion = stencilRegion(*stencil, p.world, p.region);
    } else if (auto local = clipper->clipRectInNodeSpace()) {
      // The copy carries the enclosing mask along. That mask still fits, because the box can only
      // shrink.
      ClipRegion region = regions_[p.region];
      region.box = region.box.intersect(canvas_->pixelsAround(p.world.applyToRect(*local)));
      p.childRegion = addRegion(region, mixKey(regionKeys_[static_cast<std::size_t>(p.region)], region.box));
    }
  }
  return placements_.add(node, p);
}

int SoftwareRenderer::stencilRegion(const StencilSource::Stencil& stencil, const AffineTransform& world,
                                    int parent) {
  const ClipRegion outer = regions_[parent];
  // Without a stencil node the descendants are clipped just as the node itself is.
  if (!stencil.node) return parent;
  // The key comes from the stencil and its transform rather than from the mask, so no mask bytes
  // have to be compared to notice a change.
  const std::uint64_t key = mixKey(regionKeys_[static_cast<std::size_t>(parent)], stencilKey(stencil, world));
  const AffineTransform stencilWorld = world * stencil.node->getNodeToParentTransform();
  // With b and c both 0 there is no rotation or skew, so the rectangle maps to a plain box and
  // needs no mask.
  if (stencil.rect && !stencil.inverted && stencilWorld.b == 0 && stencilWorld.c == 0) {
    // An upright rectangle: the enclosing mask, if any, still does the rest.
    ClipRegion region = outer;
    region.box = outer.box.intersect(canvas_->pixelsCentredIn(stencilWorld, *stencil.rect));
    return addRegion(region, key);
  }

  // Draw the stencil's coverage, then turn it into a mask that already
  // includes the enclosing region.
  if (!coverage_ || coverage_->width() != canvas_->width() || coverage_->height() != canvas_->height())
    coverage_ = Texture::blank(canvas_->width(), canvas_->height(), "<stencil>");
  // If the coverage texture cannot be made, the descendants are drawn in the enclosing region.
  if (!coverage_) return parent;
  SoftwareCanvas cover(coverage_->surface());
  cover.setCoverage(alphaRefOf(stencil.alphaThreshold));
  ClipRegion box;
  // Only the box is applied while drawing the stencil; the enclosing mask is folded in below, byte
  // by byte.
  box.box = outer.box;
  cover.pushClip(box);
  if (!nested_) nested_ = std::make_unique<SoftwareRenderer>();
  // A separate renderer, because this one is in the middle of a pass and begin() would wipe its
  // order, placements and regions. It gets `world`, not stencilWorld, since drawSubtree applies
  // the stencil node's own transform itself.
  nested_->drawSubtree(cover, *stencil.node, world);

  // The stencil only drew inside the enclosing box, so that is all there
  // is to read, and to clear again for the next stencil.
  SDL_Surface* surface = coverage_->surface();
  const PixelBox touched = cover.touchedBox();
  ClipRegion region;
  // An inverted stencil lets content through where nothing was drawn, so its region spans the
  // whole enclosing box. Otherwise nothing outside the touched box can pass.
  region.box = stencil.inverted ? outer.box : touched;
  if (!region.box.empty()) {
    const int w = region.box.x1 - region.box.x0, h = region.box.y1 - region.box.y0;
    std::vector<std::uint8_t>& mask = nextMask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (int y = region.box.y0; y < region.box.y1; ++y) {
      std::uint8_t* row = pixels + y * surface->pitch;
      const std::uint8_t* src = row + region.box.x0 * 4 + 3;
      std::uint8_t* dst = mask.data() + static_cast<std::size_t>(y - region.box.y0) * w;
      const std::uint8_t* enclosing =
          outer.mask ? outer.mask + (y - outer.maskY0) * outer.maskStride + (region.box.x0 - outer.maskX0)
                     : nullptr;
      for (int i = 0; i < w; ++i, src += 4) {
        const bool covered = src[0] != 0;
        // The comparison flips coverage for inverted stencils: a covered pixel gives 1 normally
        // and 0 when inverted. A zero in the enclosing mask gives 0 in both cases.
        dst[i] = covered != stencil.inverted && (!enclosing || enclosing[i]);
      }
      // Cleared only after the row has been read, leaving the shared texture blank for the next
      // stencil.
      if (y >= touched.y0 && y < touched.y1)
        std::memset(row + touched.x0 * 4, 0, static_cast<std::size_t>(touched.x1 - touched.x0) * 4);
    }
    region.mask = mask.data();
    region.maskX0 = region.box.x0, region.maskY0 = region.box.y0, region.maskStride = w;
  }
  return addRegion(region, key);
}

// Region 0 is the clip already on the canvas, with key 0, and must be the first entry: placements
// start out with region 0.
void SoftwareRenderer::begin(SoftwareCanvas& canvas, Node& root, const AffineTransform& base) {
  canvas_ = &canvas;
  base_ = base;
  root.collectDrawOrder(order_);
  placements_.reset(order_.size());
  regions_.clear();
  regions_.push_back(canvas.clipRegion());
  regionKeys_.assign(1, 0);
  masksUsed_ = 0;
}

void SoftwareRenderer::drawCollected(SoftwareCanvas& canvas, Node& root, const std::vector<PixelBox>* boxes,
                                     const PixelBox& frame) {
  std::size_t drawn = 0;
  for (Node* node : order_) {
    auto* drawable = dynamic_cast<Drawable*>(node);
    if (!drawable) continue;
    // `boxes` has one entry per drawable, not per node, so the counter moves only past the
    // dynamic_cast test and stays in step with the list drawKept built from the same order_.
    if (boxes && (*boxes)[drawn++].intersect(frame).empty()) continue;
    const Placement& p = placementOf(node, &root);
    if (p.region == 0) {
      drawable->draw(canvas, p.world, node->getDisplayedOpacity());
      continue;
    }
    if (regions_[p.region].box.empty()) continue;
    // Pushing intersects with the current box, so the frame clip set by drawKept still holds.
    canvas.pushClip(regions_[p.region]);
    drawable->draw(canvas, p.world, node->getDisplayedOpacity());
    canvas.popClip();
  }
  canvas_ = nullptr;
}

void SoftwareRenderer::drawSubtree(SoftwareCanvas& canvas, Node& root, const AffineTransform& base) {
  begin(canvas, root, base);
  drawCollected(canvas, root, nullptr, {});
}

FrameDamage::Outcome SoftwareRenderer::drawKept(SoftwareCanvas& canvas, Node& root,
                                                const AffineTransform& base, Color4B background,
                                                FrameDamage& damage) {
  begin(canvas, root, base);
  // Canvas points to surface pixels, rows top-down.
  damage.begin(AffineTransform{1, 0, 0, -1, 0, static_cast<float>(canvas.height())}, canvas.width(),
               canvas.height());
  boxes_.clear();
  for (Node* node : order_) {
    auto* drawable = dynamic_cast<Drawable*>(node);
    if (!drawable) continue;
    // These placements stay in the table for drawCollected, so stencils are not drawn a second
    // time.
    const Placement& p = placementOf(node, &root);
    const ClipRegion& region = regions_[static_cast<std::size_t>(p.region)];
    // A drawable whose region is empty is not noted, but still gets an empty box to keep the list
    // aligned.
    boxes_.push_back(region.box.empty()
                         ? PixelBox{}
                         : damage.note(*node, *drawable, p.world, node->getDisplayedOpacity(),
                                       regionKeys_[static_cast<std::size_t>(p.region)], region.box));
  }
  const FrameDamage::Outcome outcome = damage.finish();
  // Nothing to repaint. drawCollected, which otherwise ends the pass, does not run, so canvas_ is
  // reset here.
  if (outcome.box.empty()) {
    canvas_ = nullptr;
    return outcome;
  }
  ClipRegion frame;
  frame.box = outcome.box;
  canvas.pushClip(frame);
  // Blending is off so the background replaces the old pixels. Since this wipes the whole box,
  // unchanged drawables that touch it must be drawn again too.
  canvas.fillRect(AffineTransform::identity(),
                  Rect(0, 0, static_cast<float>(canvas.width()), static_cast<float>(canvas.height())),
                  background, kBlendDisable);
  drawCollected(canvas, root, outcome.whole ? nullptr : &boxes_, outcome.box);
  canvas.popClip();
  return outcome;
}

void SoftwareRenderer::drawTree(SoftwareCanvas& canvas, Node& root) {
  drawSubtree(canvas, root, AffineTransform::identity());
}

}  // namespace felt
