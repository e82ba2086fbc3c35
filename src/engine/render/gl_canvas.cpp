/*
 * Turns fills and images into quads of four vertices and sends them with one indexed call per
 * batch. Before a quad is added, use flushes the pending ones if they need another texture or
 * blend, or if the batch is full. Uniforms hold for a whole call, so the setters that change one
 * flush first. Fills carry texture coordinates of -1, which the shader takes as untextured, and so
 * can share a batch with any texture. The members mirror GL state, which is why resume must run
 * after something else has drawn.
 */
#include "engine/render/gl_canvas.h"

#include <algorithm>

#include "engine/cache/texture.h"

namespace felt {
namespace {

GLenum factorOf(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero:
      return GL_ZERO;
    case BlendFactor::One:
      return GL_ONE;
    case BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
  }
  return GL_ONE;
}

}  // namespace

GlCanvas::GlCanvas(GlDevice& device, int width, int height, bool topRowFirst)
    : device_(device), gl_(device.gl()), width_(width), height_(height), topRowFirst_(topRowFirst) {
  // use flushes at this size, so adding a quad never reallocates.
  vertices_.reserve(static_cast<std::size_t>(GlDevice::kMaxQuads) * 4);
  resume();
}

void GlCanvas::resume() {
  const GlDevice::Program& p = device_.program();
  gl_.UseProgram(p.id);
  const float h = static_cast<float>(height_);
  // Scale and offset map 0..width to -1..1: with width 200, x = 200 gives 2 - 1 = 1. For
  // topRowFirst the y axis is mirrored, so y = height lands at -1, in the target's row 0.
  gl_.Uniform4f(p.projection, 2.0f / static_cast<float>(width_), topRowFirst_ ? -2.0f / h : 2.0f / h, -1.0f,
                topRowFirst_ ? 1.0f : -1.0f);
  gl_.Uniform1f(p.alphaRef, static_cast<float>(alphaRef_));
  gl_.Uniform1f(p.solid, solid_ ? 1.0f : 0.0f);
  gl_.BindBuffer(GL_ARRAY_BUFFER, device_.vertexBuffer());
  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, device_.indexBuffer());
  gl_.Enable(GL_BLEND);
  // The blend and binding left by the other canvas are unknown, so both are marked unset and use
  // issues them again.
  blendSet_ = false;
  texture_ = 0;
}

void GlCanvas::setSolid(bool solid) {
  if (solid == solid_) return;
  flush();
  solid_ = solid;
  gl_.Uniform1f(device_.program().solid, solid ? 1.0f : 0.0f);
}

GlCanvas::~GlCanvas() {
  // The last batch goes out here, so the target must still be bound when the canvas is destroyed.
  flush();
}

void GlCanvas::use(GLuint texture, BlendFunc blend) {
  // A 0 on either side is no clash: fill, image A, fill share one call, and only an image on a
  // texture B ends it.
  const bool textureClash = texture && texture_ && texture != texture_;
  if (textureClash || (blendSet_ && !(blend == blend_)) ||
      vertices_.size() >= static_cast<std::size_t>(GlDevice::kMaxQuads) * 4)
    flush();
  if (texture && texture != texture_) {
    texture_ = texture;
    gl_.BindTexture(GL_TEXTURE_2D, texture);
  }
  if (!blendSet_ || !(blend == blend_)) {
    blend_ = blend;
    blendSet_ = true;
    // The software canvas's straight-alpha "over" adds alpha as a + d(1 - a).
    if (blend == kBlendAlpha) {
      gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      gl_.BlendFunc(factorOf(blend.src), factorOf(blend.dst));
    }
  }
}

void GlCanvas::quad(const AffineTransform& world, const Rect& rect, float u0, float v0, float u1, float v1,
                    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  const float x0 = rect.getMinX(), x1 = rect.getMaxX(), y0 = rect.getMinY(), y1 = rect.getMaxY();
  // The corners go top left, top right, bottom left, bottom right, the order the device's shared
  // index list expects.
  const Vec2 p[4] = {world.apply({x0, y1}), world.apply({x1, y1}), world.apply({x0, y0}),
                     world.apply({x1, y0})};
  vertices_.push_back({p[0].x, p[0].y, u0, v0, r, g, b, a});
  vertices_.push_back({p[1].x, p[1].y, u1, v0, r, g, b, a});
  vertices_.push_back({p[2].x, p[2].y, u0, v1, r, g, b, a});
  vertices_.push_back({p[3].x, p[3].y, u1, v1, r, g, b, a});
}

void GlCanvas::fillRect(const AffineTransform& world, const Rect& rect, Color4B c, BlendFunc blend) {
  if (rect.size.width <= 0 || rect.size.height <= 0) return;
  // In coverage drawing a threshold of -1 counts even pixels of alpha 0, so a transparent fill may
  // be skipped only outside it.
  if (!inCoverage() && c.a == 0 && blend == kBlendAlpha) return;
  use(0, blend);
  quad(world, rect, -1, -1, -1, -1, c.r, c.g, c.b, c.a);
}

void GlCanvas::drawImage(const AffineTransform& world, const Texture& image, PixelRect src, const Rect& dest,
                         std::uint8_t opacity, Color3B tint, BlendFunc blend, bool flipX, bool flipY) {
  if (src.w <= 0 || src.h <= 0 || dest.size.width <= 0 || dest.size.height <= 0) return;
  if (!inCoverage() && opacity == 0 && blend == kBlendAlpha) return;
  // An image 64 wide with src.x = 60 and src.w = 10 leaves 4 columns to sample.
  src.w = std::min(src.w, image.width() - src.x);
  src.h = std::min(src.h, image.height() - src.y);
  if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0) return;
  // An upload binds the new texture; the batch's own goes back first.
  const std::uint64_t uploads = device_.uploads();
  const GlImage at = device_.imageFor(image);
  if (device_.uploads() != uploads && texture_) gl_.BindTexture(GL_TEXTURE_2D, texture_);
  use(at.id, blend);
  // Coordinates are fractions of the page, not of the image, since several images may share one
  // texture.
  const float tw = static_cast<float>(at.pageWidth), th = static_cast<float>(at.pageHeight);
  const int x = at.x + src.x, y = at.y + src.y;
  float u0 = static_cast<float>(x) / tw, u1 = static_cast<float>(x + src.w) / tw;
  // Image rows run top-down while node space runs bottom-up.
  float v0 = static_cast<float>(y) / th, v1 = static_cast<float>(y + src.h) / th;
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  quad(world, dest, u0, v0, u1, v1, tint.r, tint.g, tint.b, opacity);
}

void GlCanvas::setCoverage(int alphaRef) {
  // 254 is the highest useful threshold, as 255 would discard every pixel. kNoCoverage bypasses
  // the clamp, which would turn it into -1.
  const int ref = alphaRef == kNoCoverage ? kNoCoverage : std::clamp(alphaRef, -1, 254);
  if (ref == alphaRef_) return;
  flush();
  alphaRef_ = ref;
  gl_.Uniform1f(device_.program().alphaRef, static_cast<float>(ref));
}

void GlCanvas::fillCanvas() {
  // Reusing the current blend keeps this quad in the pending batch, and its alpha of 255 passes
  // every threshold.
  use(0, blend_);
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  quad(AffineTransform::identity(), {0, 0, w, h}, -1, -1, -1, -1, 255, 255, 255, 255);
}

void GlCanvas::fillCanvasWith(GLuint texture) {
  fillWith(texture, blend_);
}

void GlCanvas::copyCanvasFrom(GLuint texture) {
  fillWith(texture, kBlendDisable);
}

void GlCanvas::fillWith(GLuint texture, BlendFunc blend) {
  // Pending quads must be drawn before the bind below takes their texture away.
  flush();
  gl_.BindTexture(GL_TEXTURE_2D, texture);
  texture_ = texture;
  use(texture, blend);
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  quad(AffineTransform::identity(), {0, 0, w, h}, 0, 0, 1, 1, 255, 255, 255, 255);
}

void GlCanvas::flush() {
  if (vertices_.empty()) return;
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  // The offsets follow Vertex: two floats of position, two of texture coordinates from byte 8,
  // four colour bytes from byte 16. A change to Vertex must be matched here.
  gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
  gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
  gl_.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(16));
  // Four vertices make six indices, so 10 quads give 40 / 4 * 6 = 60.
  gl_.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(vertices_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
  ++drawCalls_;
  vertices_.clear();
  // The next batch starts without a texture, so its first image binds again and cannot clash.
  texture_ = 0;
}

}  // namespace felt
