/*
 * Pairs a blank texture with a child sprite that shows it; clear fills its pixels on the CPU and
 * drawNode goes through the renderer, and both then ask the sprite to redraw.
 */
#include "engine/widgets/render_texture.h"

#include "engine/render/software_canvas.h"

namespace felt {

RenderTexture::Ptr RenderTexture::create(int width, int height) {
  TexturePtr texture = Texture::blank(width, height, "<render texture>");
  if (!texture) return nullptr;
  auto rt = std::make_shared<RenderTexture>();
  rt->texture_ = texture;
  rt->sprite_ = Sprite::createWithTexture(texture);
  rt->setContentSize({static_cast<float>(width), static_cast<float>(height)});
  rt->addChild(rt->sprite_);
  rt->sprite_->setPosition(width / 2.0f, height / 2.0f);
  return rt;
}

void RenderTexture::clear(Color4B color) {
  SoftwareCanvas canvas(texture_->surface());
  canvas.clear(color);
  // The canvas wrote straight into the surface, so the texture must be told its pixels changed.
  texture_->markChanged();
  sprite_->setNeedsRedraw();
}

void RenderTexture::drawNode(Node& node) {
  renderer_.drawOnto(*texture_, node);
  sprite_->setNeedsRedraw();
}

}  // namespace felt
