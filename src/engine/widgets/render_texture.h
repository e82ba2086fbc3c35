#pragma once

#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "engine/widgets/sprite.h"

namespace felt {

// An off-screen image that nodes are drawn into (on the GPU, through a
// framebuffer on its texture; the pixels are read back so they can be
// saved); its sprite shows it. The image is stored upright (top row first),
// so a sprite on its texture needs no vertical flip.
class RenderTexture : public Node {
 public:
  using Ptr = std::shared_ptr<RenderTexture>;

  // nullptr for a size that cannot be allocated.
  static Ptr create(int width, int height);

  void clear(Color4B color);
  // Draws `node` and its subtree with the node's own transform only, as if
  // its parent were this texture's lower-left corner.
  void drawNode(Node& node);
  const Sprite::Ptr& getSprite() const { return sprite_; }
  const TexturePtr& getTexture() const { return texture_; }
  bool saveToFile(const std::string& path) const { return Renderer::savePNG(*texture_, path); }

 private:
  TexturePtr texture_;
  Sprite::Ptr sprite_;
  Renderer renderer_;
};

}  // namespace felt
