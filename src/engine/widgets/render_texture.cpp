#include "engine/widgets/render_texture.h"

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
  Canvas canvas(texture_->surface());
  canvas.clear(color);
}

void RenderTexture::drawNode(Node& node) {
  Canvas canvas(texture_->surface());
  renderer_.drawTree(canvas, node);
}

}  // namespace felt
