/*
 * Sends each drawing to the GPU when the shared GL device opened, and to software when it did not
 * or when it gives no framebuffer for the target. Off-screen GPU results are read back into the
 * texture, so callers find the pixels there on either path. Drawing to the window has no software
 * path.
 */
#include "engine/render/renderer.h"

#include <SDL.h>

#include "engine/cache/image_decode.h"
#include "engine/render/gl_device.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/pixel_math.h"
#include "engine/render/software_renderer.h"

namespace felt {

// `gpu_` is set only when `device_` is, so the methods below test `gpu_` and then use `device_`
// freely.
Renderer::Renderer() : device_(GlDevice::shared()) {
  if (device_) {
    gpu_ = std::make_unique<GlRenderer>(*device_);
  } else {
    software_ = std::make_unique<SoftwareRenderer>();
  }
}

// Defined here because the unique_ptr members need the complete renderer types, which the header
// only declares.
Renderer::~Renderer() = default;

int Renderer::lastDrawCalls() const {
  return gpu_ ? gpu_->lastDrawCalls() : 0;
}

TexturePtr Renderer::renderToTexture(Node& root, int width, int height, Color4B background) {
  TexturePtr texture = Texture::blank(width, height, "<frame>");
  if (!texture) return nullptr;
  if (gpu_) {
    if (GlTarget* target = device_->frameTarget(width, height)) {
      GlPass pass{target->framebuffer, 0, 0, width, height, width, height, true};
      gpu_->draw(pass, root, AffineTransform::identity(), background);
      device_->readPixels(*texture);
      device_->sweepTextures();
      return texture;
    }
  }
  // Reached with a GPU too, when no frame target could be had; the software renderer is then made
  // on first need and kept.
  if (!software_) software_ = std::make_unique<SoftwareRenderer>();
  SoftwareCanvas canvas(texture->surface());
  canvas.clear(background);
  software_->drawTree(canvas, root);
  return texture;
}

void Renderer::drawOnto(Texture& target, Node& root) {
  if (gpu_) {
    if (std::unique_ptr<GlTarget> fbo = device_->targetFor(target)) {
      GlPass pass{fbo->framebuffer, 0, 0, fbo->width, fbo->height, fbo->width, fbo->height, true};
      // No background is passed, so the pixels already in the target stay beneath the drawing.
      gpu_->draw(pass, root, AffineTransform::identity(), std::nullopt);
      // The pixels stay readable (and savable) on the CPU side too.
      device_->readPixels(target);
      target.markChanged();
      device_->adoptDrawn(target);
      device_->release(*fbo);
      return;
    }
  }
  if (!software_) software_ = std::make_unique<SoftwareRenderer>();
  SoftwareCanvas canvas(target.surface());
  software_->drawTree(canvas, root);
  target.markChanged();
}

bool Renderer::drawToWindow(Node& root, Size design, int viewportX, int viewportY, int viewportW,
                            int viewportH, int windowW, int windowH) {
  if (!gpu_ || !device_->window()) return false;
  const GlFunctions& gl = device_->gl();
  // One clear: the letterbox bars and the frame's background are both black.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, windowW, windowH);
  // The canvas size is the design size, not the viewport's, so the GPU scales points to window
  // pixels. The last field is false here, unlike in the texture passes, as the window's origin is
  // at the lower left.
  GlPass pass{
      0,    viewportX, viewportY, viewportW, viewportH, clampToInt(design.width), clampToInt(design.height),
      false};
  gpu_->draw(pass, root, AffineTransform::identity(), Color4B{0, 0, 0, 255});
  SDL_GL_SwapWindow(device_->window());
  device_->sweepTextures();
  return true;
}

bool Renderer::savePNG(const Texture& texture, const std::string& path) {
  return writePng(texture, path);
}

bool Renderer::saveScreenshot(Node& root, Size size, const std::string& path, LineSink& log) {
  // The float size is cut to whole pixels, so 800.9 gives 800, and NaN gives 0.
  TexturePtr frame = renderToTexture(root, clampToInt(size.width), clampToInt(size.height));
  if (!frame) {
    log.line("screenshot could not be rendered: " + path);
    return false;
  }
  std::string why;
  if (!writePng(*frame, path, &why)) {
    log.line("screenshot could not be written: " + path + " (" + why + ")");
    return false;
  }
  return true;
}

}  // namespace felt
