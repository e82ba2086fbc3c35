/*
 * Draws a node tree on the GPU when a GL device is there, else in software, into a new texture, an
 * existing one, a kept frame or the window. The kept frame holds the pixels of an earlier draw and
 * damage_ the record they are compared by, so code that replaces or outdates the pixels must also
 * make damage_ forget. On the GPU, keepTarget must succeed before drawKeptOnGpu runs, and
 * keptValid_ tells whether the target holds the latest frame. The software renderer is also
 * created on demand when the GPU cannot serve a draw.
 */
#include "engine/render/renderer.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/cache/image_decode.h"
#include "engine/render/gl_canvas.h"
#include "engine/render/gl_device.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/pixel_math.h"
#include "engine/render/software_renderer.h"

namespace felt {

// gpu_ is set exactly when device_ is, so testing gpu_ is enough before using device_.
Renderer::Renderer() : device_(GlDevice::shared()) {
  if (device_) {
    gpu_ = std::make_unique<GlRenderer>(*device_);
  } else {
    software_ = std::make_unique<SoftwareRenderer>();
  }
}

Renderer::~Renderer() {
  releaseKept();
}

// kept_ is made only through a device, so device_ needs no test of its own here. damage_ describes
// the dropped pixels and has to go with them.
void Renderer::releaseKept() {
  if (kept_) device_->release(*kept_);
  kept_.reset();
  keptImage_.reset();
  keptValid_ = false;
  damage_.forget();
}

int Renderer::lastDrawCalls() const {
  return gpu_ ? gpu_->lastDrawCalls() : 0;
}

TexturePtr Renderer::renderToTexture(Node& root, int width, int height, Color4B background) {
  TexturePtr texture = Texture::blank(width, height, "<frame>");
  if (!texture) return nullptr;
  // Without a context (lost in the background) the software canvas draws it.
  if (gpu_ && !device_->lost()) {
    // This target is borrowed from the device and not released here, unlike the one drawOnto asks
    // for. Without one, the software path below draws the texture.
    if (GlTarget* target = device_->frameTarget(width, height)) {
      GlPass pass{target->framebuffer, 0, 0, width, height, width, height, true};
      gpu_->draw(pass, root, AffineTransform::identity(), background);
      // readPixels is given no framebuffer, so it must follow the draw that bound this pass.
      device_->readPixels(*texture);
      device_->sweepTextures();
      return texture;
    }
  }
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
      // No background is passed, so the target's present colours stay under the new drawing.
      gpu_->draw(pass, root, AffineTransform::identity(), std::nullopt);
      // The pixels stay readable (and savable) on the CPU side too.
      device_->readPixels(target);
      // Marked changed before adoptDrawn, so the device takes the texture over in its new state.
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

// Forgets in both directions: frames drawn while tracking was off were not recorded, so an older
// record would not match the kept pixels.
void Renderer::setDamageTracking(bool on) {
  tracking_ = on;
  damage_.forget();
}

// Leaves kept_ as a target of the given size, or returns false when the context is lost or no
// target can be made. Pixels of a matching target are left alone, which is what lets the next draw
// repaint just a part.
bool Renderer::keepTarget(int width, int height) {
  if (device_->lost()) return false;
  // A target the device no longer owns is dropped without release(), since it is not the device's
  // to free any more.
  if (kept_ && !device_->owns(*kept_)) kept_.reset();
  if (seenGeneration_ != device_->generation()) {
    // What the kept frame holds may not be what drawing it again gives.
    seenGeneration_ = device_->generation();
    keptValid_ = false;
  }
  if (kept_ && kept_->width == width && kept_->height == height) return true;
  if (kept_) device_->release(*kept_);
  kept_ = device_->newTarget(width, height);
  keptValid_ = false;
  damage_.forget();
  return kept_ != nullptr;
}

// Needs a successful keepTarget first. When straight drawing is allowed, a mostly changed frame
// goes to the window and leaves keptValid_ false. The next call then forgets the damage and draws
// whole into the kept target, which makes it valid again; the call after that may repaint a part
// or go straight once more.
FrameDamage::Outcome Renderer::drawKeptOnGpu(Node& root, Size design, const PixelBox& area,
                                             bool straightToWindow) {
  GlPass pass{kept_->framebuffer,
              area.x0,
              area.y0,
              area.x1 - area.x0,
              area.y1 - area.y0,
              clampToInt(design.width),
              clampToInt(design.height),
              false};
  if (!keptValid_) damage_.forget();
  const bool straight = straightToWindow && keptValid_;
  const FrameDamage::Outcome outcome =
      gpu_->draw(pass, root, AffineTransform::identity(), Color4B{0, 0, 0, 255}, GlCanvas::kNoCoverage,
                 tracking_ ? &damage_ : nullptr, straight ? std::optional<GLuint>(0) : std::nullopt);
  // A whole frame drawn into the window left the kept one behind.
  keptValid_ = !(straight && outcome.whole);
  device_->sweepTextures();
  return outcome;
}

FrameDamage::Outcome Renderer::drawKept(Node& root, Size design, const PixelBox& area, int width,
                                        int height) {
  // Comes before the lost test because keepTarget itself fails on a lost context. A live GPU that
  // cannot provide the target falls through to software.
  if (gpu_ && keepTarget(width, height)) return drawKeptOnGpu(root, design, area, false);
  // Nothing can be drawn until the context is back.
  if (gpu_ && device_->lost()) return {};
  if (!software_) software_ = std::make_unique<SoftwareRenderer>();
  if (!keptImage_ || keptImage_->width() != width || keptImage_->height() != height) {
    keptImage_ = Texture::blank(width, height, "<kept frame>");
    if (!keptImage_) return {};
    // The bars must be painted here, as the clip below keeps later drawing inside the design area.
    SoftwareCanvas(keptImage_->surface()).clear({0, 0, 0, 255});
    damage_.forget();
  }
  SoftwareCanvas canvas(keptImage_->surface());
  // The design area only: the bars stay as cleared.
  ClipRegion inArea;
  // `area` counts rows from the bottom, the surface from the top: at height 720, y0 = 100 and y1 =
  // 700 become rows 20 to 620.
  inArea.box = PixelBox{area.x0, height - area.y1, area.x1, height - area.y0};
  canvas.pushClip(inArea);
  // The scaling that the GPU path leaves to its viewport is put into the base transform. A
  // 640-point design on an area 1280 pixels wide gives sx = 2, so point x = 10 lands 20 pixels
  // right of area.x0.
  const float sx = static_cast<float>(area.x1 - area.x0) / design.width;
  const float sy = static_cast<float>(area.y1 - area.y0) / design.height;
  const AffineTransform base{sx, 0, 0, sy, static_cast<float>(area.x0), static_cast<float>(area.y0)};
  // The software renderer takes the damage by reference and cannot be given null, so switching
  // tracking off means forgetting before each draw.
  if (!tracking_) damage_.forget();
  FrameDamage::Outcome outcome = software_->drawKept(canvas, root, base, {0, 0, 0, 255}, damage_);
  canvas.popClip();
  return outcome;
}

// Borrowed: the surface goes away when drawKept changes size or releaseKept runs.
SDL_Surface* Renderer::keptSurface() const {
  return keptImage_ ? keptImage_->surface() : nullptr;
}

TexturePtr Renderer::readKept() {
  if (gpu_ && kept_ && device_->owns(*kept_)) {
    TexturePtr image = Texture::blank(kept_->width, kept_->height, "<kept frame>");
    if (!image) return nullptr;
    // Other framebuffers may have been bound since the kept frame was drawn, and readPixels is not
    // told which to read.
    device_->gl().BindFramebuffer(GL_FRAMEBUFFER, kept_->framebuffer);
    device_->readPixels(*image);
    // GL rows run bottom-up.
    SDL_Surface* s = image->surface();
    auto* pixels = static_cast<std::uint8_t*>(s->pixels);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(s->pitch));
    // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and row 2
    // stays.
    for (int top = 0, bottom = s->h - 1; top < bottom; ++top, --bottom) {
      std::memcpy(row.data(), pixels + top * s->pitch, row.size());
      std::memcpy(pixels + top * s->pitch, pixels + bottom * s->pitch, row.size());
      std::memcpy(pixels + bottom * s->pitch, row.data(), row.size());
    }
    return image;
  }
  if (!keptImage_) return nullptr;
  // A copy, so later draws into the kept image do not alter what the caller holds.
  TexturePtr copy = Texture::blank(keptImage_->width(), keptImage_->height(), "<kept frame>");
  if (copy) SDL_BlitSurface(keptImage_->surface(), nullptr, copy->surface(), nullptr);
  return copy;
}

// False means nothing was drawn or shown. Each path that draws ends in one swap.
bool Renderer::drawToWindow(Node& root, Size design, const PixelBox& area, int windowW, int windowH) {
  if (!gpu_ || !device_->window() || device_->lost()) return false;
  const GlFunctions& gl = device_->gl();
  // Without tracking, or when no kept target can be had, the whole tree is drawn into framebuffer
  // 0.
  if (!tracking_ || !keepTarget(windowW, windowH)) {
    GlPass pass{0,
                area.x0,
                area.y0,
                area.x1 - area.x0,
                area.y1 - area.y0,
                clampToInt(design.width),
                clampToInt(design.height),
                false};
    gpu_->draw(pass, root, AffineTransform::identity(), Color4B{0, 0, 0, 255});
  } else {
    drawKeptOnGpu(root, design, area, true);
    // When keptValid_ is false here, the frame was drawn straight into the window. Copying the
    // kept target then would cover it with an older picture.
    if (keptValid_) {
      // The window's buffer is not kept between presents: the kept frame
      // is laid on it whole.
      gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
      gl.Viewport(0, 0, windowW, windowH);
      GlCanvas canvas(*device_, windowW, windowH, true);
      canvas.copyCanvasFrom(kept_->color);
    }
  }
  SDL_GL_SwapWindow(device_->window());
  device_->sweepTextures();
  return true;
}

bool Renderer::savePNG(const Texture& texture, const std::string& path) {
  return writePng(texture, path);
}

// Fractions of a pixel are cut off, so a width of 639.9 gives 639 columns; NaN counts as 0.
bool Renderer::saveScreenshot(Node& root, Size size, const std::string& path, LineSink& log) {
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
