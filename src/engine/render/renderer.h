#pragma once

#include <memory>
#include <string>

struct SDL_Surface;

#include "base/line_sink.h"
#include "engine/cache/texture.h"
#include "engine/node.h"
#include "engine/render/frame_damage.h"

namespace felt {

class GlDevice;
class GlRenderer;
class SoftwareRenderer;
struct GlTarget;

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
  // Draws the tree into the kept frame, a target of `width` x `height`
  // pixels that holds what the last call drew: the design area of `design`
  // points lands on `area` (pixels, origin lower left), the rest is black.
  // With damage tracking (the default) only what changed since the last
  // call is drawn again. Returns what was redrawn.
  FrameDamage::Outcome drawKept(Node& root, Size design, const PixelBox& area, int width, int height);
  // The kept frame's pixels, top row first; nullptr before the first draw.
  TexturePtr readKept();
  // The software kept frame (null on the GPU path, or before a draw).
  SDL_Surface* keptSurface() const;
  void setDamageTracking(bool on);
  // Frees the kept frame (a window closing has no more use for it).
  void releaseKept();
  bool tracksDamage() const { return tracking_; }
  // Draws the tree into the GL device's window as drawKept does and shows
  // it: what changed goes into the kept frame, which is then laid on the
  // window; a frame that changed for the most part is drawn straight into
  // the window. False without a GPU.
  bool drawToWindow(Node& root, Size design, const PixelBox& area, int windowW, int windowH);

  // Draw calls of the last frame (GPU), stencil passes included.
  int lastDrawCalls() const;

  // Writes a texture as PNG.
  static bool savePNG(const Texture& texture, const std::string& path);

 private:
  FrameDamage::Outcome drawKeptOnGpu(Node& root, Size design, const PixelBox& area, bool straightToWindow);
  bool keepTarget(int width, int height);

  GlDevice* device_ = nullptr;
  std::unique_ptr<GlRenderer> gpu_;
  std::unique_ptr<SoftwareRenderer> software_;
  bool tracking_ = true;
  FrameDamage damage_;
  std::unique_ptr<GlTarget> kept_;    // the GPU's kept frame
  bool keptValid_ = false;            // false once a frame went straight to the window
  std::uint64_t seenGeneration_ = 0;  // the device's, when the kept frame was drawn
  TexturePtr keptImage_;              // the software one
};

}  // namespace felt
