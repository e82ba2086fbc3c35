#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_functions.h"

struct SDL_Window;

namespace felt {

class Texture;

// Where a texture's pixels are on the GPU: a rectangle of a GL texture
// (the whole of it, or a slot of an atlas page).
struct GlImage {
  GLuint id = 0;
  int x = 0, y = 0;                   // the slot's top-left texel
  int pageWidth = 1, pageHeight = 1;  // the GL texture's size
};

// An off-screen place to draw: a framebuffer with a colour texture and an
// 8-bit stencil of one size.
struct GlTarget {
  GLuint framebuffer = 0;
  GLuint color = 0;  // the colour texture (owned unless borrowed)
  GLuint stencil = 0;
  int width = 0, height = 0;
  bool ownsColor = true;
};

// The GPU context the process draws with: one OpenGL ES 2 context through
// SDL, on the app window once one is attached, else on a hidden off-screen
// window (SDL's "offscreen" video driver when no video is up yet). Lives on
// the loop thread; never destroyed (the process's exit ends the context).
class GlDevice {
 public:
  // The process's device, opened on first call; null when no GL ES 2 context
  // can be had (renderers then draw in software), or when FELT_RENDERER is
  // "software".
  static GlDevice* shared();
  // The device moved onto `window` (created with SDL_WINDOW_OPENGL), which
  // then shows presented frames; null when no context works there.
  static GlDevice* attachWindow(SDL_Window* window);

  GlDevice(const GlDevice&) = delete;
  GlDevice& operator=(const GlDevice&) = delete;

  const GlFunctions& gl() const { return gl_; }
  SDL_Window* window() const { return window_; }

  // Where `texture`'s pixels are on the GPU: uploaded once, and again only
  // when its version changed. Packable textures up to kMaxPacked a side go
  // into shared atlas pages. `uploads()` counts uploads.
  GlImage imageFor(const Texture& texture);
  GLuint textureFor(const Texture& texture) { return imageFor(texture).id; }
  // Marks the GPU copy of `texture` current after drawing into it on the GPU.
  void adoptDrawn(const Texture& texture);
  std::uint64_t uploads() const { return uploads_; }
  // Frees the GPU copies of textures that no longer exist (and compacts the
  // atlas when dead images fill it); called between frames.
  void sweepTextures();

  // A kept framebuffer of this size with its own colour texture (the frame
  // is drawn into the same one every time); null on failure.
  GlTarget* frameTarget(int width, int height);
  // Kept ones where stencils that hold clipping nodes are drawn, one per
  // level of such nesting.
  GlTarget* coverageTarget(std::size_t level, int width, int height);
  // A framebuffer with a colour texture and a stencil of its own, which the
  // caller keeps (and releases); null on failure.
  std::unique_ptr<GlTarget> newTarget(int width, int height);
  // A framebuffer drawing into `texture`'s GPU copy; rebuilt per call.
  std::unique_ptr<GlTarget> targetFor(const Texture& texture);
  void release(GlTarget& target);
  // Copies the bound framebuffer's pixels (w x h, rows as drawn) into
  // `texture`, which must be that size.
  void readPixels(Texture& texture);

  // The quad program: position, texture coordinate (x < 0: untextured),
  // colour; uniforms for the projection and the coverage threshold.
  struct Program {
    GLuint id = 0;
    GLint projection = -1;
    GLint alphaRef = -1;
    GLint solid = -1;
    GLint sampler = -1;
  };
  const Program& program() const { return program_; }
  GLuint vertexBuffer() const { return vertexBuffer_; }
  GLuint indexBuffer() const { return indexBuffer_; }
  // Quads one draw call takes at most (16-bit indices).
  static constexpr int kMaxQuads = 4096;

 private:
  GlDevice() = default;
  static std::unique_ptr<GlDevice> open(SDL_Window* window, bool ownsWindow);
  bool setUp();
  bool makeTarget(GlTarget& target, GLuint color, int width, int height);

  static constexpr int kAtlasSide = 2048;
  static constexpr int kMaxPacked = 512;
  // Shelves filled left to right, top down; a page whose images all died
  // starts over.
  struct Page {
    GLuint id = 0;
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
    int live = 0;
    std::int64_t liveArea = 0;
  };
  struct Copy {
    std::weak_ptr<const Texture> texture;
    GlImage image;
    int page = -1;  // atlas page, or -1 for a texture of its own
    int area = 0;   // texels taken in the page
    std::uint64_t version = 0;
  };
  void pack(Copy& copy, int width, int height);
  // Between frames, when dead slots waste most of the pages: every page
  // starts over and live images are packed again on their next use.
  void clearAround(int x, int y, int width, int height);
  void repackIfWasteful();
  GLuint newTexture(int width, int height, const void* pixels);

  GlFunctions gl_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  Program program_;
  GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
  std::unordered_map<std::uint64_t, Copy> copies_;
  std::vector<Page> pages_;
  std::uint64_t uploads_ = 0;
  GlTarget* keptTarget(std::unique_ptr<GlTarget>& slot, int width, int height);

  std::unique_ptr<GlTarget> frame_;
  std::vector<std::unique_ptr<GlTarget>> coverage_;
};

}  // namespace felt
