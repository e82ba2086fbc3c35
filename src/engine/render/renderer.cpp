#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/render/drawable.h"
#include "engine/render/pixel_math.h"

namespace felt {
namespace {

Rect intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
  float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

const Renderer::Placement& Renderer::placementOf(Node* node, Node* root) {
  if (auto it = placements_.find(node); it != placements_.end()) return it->second;
  Placement p;
  if (node == root || !node->getParent()) {
    p.world = node->getNodeToParentTransform();
  } else {
    const Placement& parent = placementOf(node->getParent(), root);
    p.world = parent.world * node->getNodeToParentTransform();
    p.clipped = parent.childClipped;
    p.clip = parent.childClip;
  }
  p.childClipped = p.clipped;
  p.childClip = p.clip;
  if (auto* clipper = dynamic_cast<ClipSource*>(node)) {
    if (auto local = clipper->clipRectInNodeSpace()) {
      Rect world = p.world.applyToRect(*local);
      p.childClip = p.childClipped ? intersect(p.childClip, world) : world;
      p.childClipped = true;
    }
  }
  return placements_.emplace(node, p).first->second;
}

void Renderer::drawTree(Canvas& canvas, Node& root) {
  root.collectDrawOrder(order_);
  placements_.clear();
  for (Node* node : order_) {
    auto* drawable = dynamic_cast<Drawable*>(node);
    if (!drawable) continue;
    const Placement& p = placementOf(node, &root);
    if (p.clipped) canvas.pushClip(p.clip);
    drawable->draw(canvas, p.world, node->getDisplayedOpacity());
    if (p.clipped) canvas.popClip();
  }
}

TexturePtr Renderer::renderToTexture(Node& root, int width, int height, Color4B background) {
  TexturePtr texture = Texture::blank(width, height, "<frame>");
  if (!texture) return nullptr;
  Canvas canvas(texture->surface());
  canvas.clear(background);
  drawTree(canvas, root);
  return texture;
}

bool Renderer::savePNG(const Texture& texture, const std::string& path) {
  return IMG_SavePNG(texture.surface(), path.c_str()) == 0;
}

bool Renderer::saveScreenshot(Node& root, Size size, const std::string& path, LineSink& log) {
  TexturePtr frame = renderToTexture(root, clampToInt(size.width), clampToInt(size.height));
  if (!frame) {
    log.line("screenshot could not be rendered: " + path);
    return false;
  }
  if (!savePNG(*frame, path)) {
    log.line("screenshot could not be written: " + path + " (" + IMG_GetError() + ")");
    return false;
  }
  return true;
}

}  // namespace felt
