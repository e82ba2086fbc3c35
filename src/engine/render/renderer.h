#pragma once

#include <memory>
#include <string>

#include "base/line_sink.h"
#include "engine/cache/texture.h"
#include "engine/node.h"

namespace felt {

class GlDevice;
class GlRenderer;
class SoftwareRenderer;

// Paints node trees in the engine's draw order: on the GPU (OpenGL ES 2)
// when the process's GL device opens, else in software. The root's parent
// space is the target's space (a scene at the origin fills a target of the
// window's size); one point is one pixel.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  bool usesGpu() const { return gpu_ != nullptr; }

  // A new texture of the given pixel size cleared to `background` with the
  // tree drawn on it; nullptr for a size that cannot be allocated.
  TexturePtr renderToTexture(Node& root, int width, int height, Color4B background = {0, 0, 0, 255});
  // Draws the tree over `target`'s pixels (a render texture).
  void drawOnto(Texture& target, Node& root);
  // Renders and writes a PNG; false, with one log line, when either fails.
  bool saveScreenshot(Node& root, Size size, const std::string& path, LineSink& log);
  // Draws the tree into the GL device's window: the design area of
  // `design` points lands on the viewport (window pixels, origin lower
  // left), the rest of the window is black. False without a GPU.
  bool drawToWindow(Node& root, Size design, int viewportX, int viewportY, int viewportW, int viewportH,
                    int windowW, int windowH);

  // Draw calls of the last frame (GPU), stencil passes included.
  int lastDrawCalls() const;

  // Writes a texture as PNG.
  static bool savePNG(const Texture& texture, const std::string& path);

 private:
  GlDevice* device_ = nullptr;
  std::unique_ptr<GlRenderer> gpu_;
  std::unique_ptr<SoftwareRenderer> software_;
};

}  // namespace felt
