#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/gl_device.h"

namespace felt {

// Batches what drawables paint into quads and sends them in as few draw
// calls as the state allows: a call ends only when the texture, the blend or
// the coverage threshold changes (an untextured fill joins any call).
class GlCanvas final : public Canvas {
 public:
  // Draws into the bound framebuffer's viewport, which shows canvas points
  // 0..width x 0..height; `topRowFirst` for targets read back or sampled as
  // images (their row 0 is the image's top row).
  GlCanvas(GlDevice& device, int width, int height, bool topRowFirst);
  ~GlCanvas() override;
  GlCanvas(const GlCanvas&) = delete;
  GlCanvas& operator=(const GlCanvas&) = delete;

  int width() const override { return width_; }
  int height() const override { return height_; }
  void fillRect(const AffineTransform& world, const Rect& rect, Color4B color,
                BlendFunc blend = kBlendAlpha) override;
  void drawImage(const AffineTransform& world, const Texture& image, PixelRect source, const Rect& dest,
                 std::uint8_t opacity, Color3B tint = {}, BlendFunc blend = kBlendAlpha, bool flipX = false,
                 bool flipY = false) override;

  // Coverage drawing for stencils: only pixels shaded with an alpha above
  // `alphaRef` (0..254; -1 takes all) are drawn. kNoCoverage ends it.
  static constexpr int kNoCoverage = -2;
  void setCoverage(int alphaRef);
  bool inCoverage() const { return alphaRef_ != kNoCoverage; }
  // Solid output: every drawn pixel becomes opaque white (coverage images).
  void setSolid(bool solid);
  // Puts the canvas's program state back after another canvas drew.
  void resume();
  // A quad over the whole canvas, for stencil passes.
  void fillCanvas();
  // The whole canvas shows `texture`, a GPU image stored top row first.
  void fillCanvasWith(GLuint texture);
  // The same, replacing what is there (a kept frame shown).
  void copyCanvasFrom(GLuint texture);
  void flush();
  int drawCalls() const { return drawCalls_; }

 private:
  struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
  };
  void use(GLuint texture, BlendFunc blend);
  void fillWith(GLuint texture, BlendFunc blend);
  void quad(const AffineTransform& world, const Rect& rect, float u0, float v0, float u1, float v1,
            std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

  GlDevice& device_;
  const GlFunctions& gl_;
  int width_, height_;
  bool topRowFirst_;
  bool solid_ = false;
  std::vector<Vertex> vertices_;
  GLuint texture_ = 0;  // of the batch; 0 while it has only fills
  BlendFunc blend_ = kBlendAlpha;
  bool blendSet_ = false;
  int alphaRef_ = kNoCoverage;
  int drawCalls_ = 0;
};

}  // namespace felt
