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
  std::uint64_t context = 0;  // the device's context it was made in
};

// The GPU context the process draws with: one OpenGL ES 2 context through
// SDL, on the app window once one is attached, else on a hidden off-screen
// window (SDL's "offscreen" video driver when no video is up yet). Lives on
// the loop thread; never destroyed (the process's exit ends the context).
//
// Phones take the context away in the background. Everything on the GPU is
// a copy: textures keep their pixels or the means to make them again, a
// render texture's drawings are read back into its pixels, and kept frames
// are drawn again whole, so after restoreContext() the next frame uploads
// what it draws and looks as before the loss.
class GlDevice {
 public:
  // The process's device, opened on first call; null when no GL ES 2 context
  // can be had (renderers then draw in software), or when FELT_RENDERER is
  // "software".
  static GlDevice* shared();
  // The device moved onto `window` (created with SDL_WINDOW_OPENGL), which
  // then shows presented frames; null when no context works there.
  static GlDevice* attachWindow(SDL_Window* window);
  // The device if one was opened, without trying to open one.
  static GlDevice* existing();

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
  // Frees the GPU copies of textures that no longer exist and the atlas
  // pages left empty (and compacts the atlas when dead images fill most of
  // it); called between frames.
  void sweepTextures();
  // For a memory warning: sweeps, compacts the atlas if any of it is dead,
  // and frees the scratch targets (screenshots, stencil coverage); the GPU
  // bytes freed.
  std::size_t trim();
  // What the GPU holds for us: atlas pages, textures of their own, targets.
  std::size_t gpuBytes() const;
  std::size_t atlasPages() const { return pages_.size(); }

  // The context is gone (a phone took it in the background), or is to be
  // dropped (a development input, tests): it is destroyed, every GL object
  // is forgotten, and nothing is drawn on the GPU until restoreContext().
  void loseContext();
  // A context again: the one SDL made current when the platform made one,
  // else a new one on the device's window. False, still lost, on failure.
  bool restoreContext();
  bool lost() const { return lost_; }
  // Moves whenever a frame kept from before may differ from drawing it
  // again (the context was lost, or atlas images moved): kept frames are
  // then drawn whole.
  std::uint64_t generation() const { return generation_; }
  // Whether `target` lives in the current context (else its names died).
  bool owns(const GlTarget& target) const { return !lost_ && target.context == contextGeneration_; }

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

  // 4 MiB a page: a screen's images and labels fit a few, and a page
  // barely used costs a quarter of a 2,048-texel one.
  static constexpr int kAtlasSide = 1024;
  // With its texel of air, four of the largest fit a page.
  static constexpr int kMaxPacked = kAtlasSide / 2 - 1;
  // Shelves filled left to right, top down. Slots are never reused: a page
  // is freed once all its images died.
  struct Page {
    GLuint id = 0;  // 0 until made (again, after a lost context)
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
    int live = 0;
    std::int64_t liveArea = 0, deadArea = 0;
  };
  struct Copy {
    std::weak_ptr<const Texture> texture;
    GlImage image;
    int page = -1;  // atlas page, or -1 for a texture of its own
    int area = 0;   // texels taken in the page
    std::uint64_t version = 0;
    bool uploaded = false;  // the GPU holds this version's pixels
  };
  void pack(Copy& copy, int width, int height);
  void clearAround(int x, int y, int width, int height);
  void freeEmptyPages();
  // Between frames, when dead slots fill most of the pages: the pages are
  // freed and live images packed again on their next use.
  void repackIfWasteful();
  void repack();
  GLuint newTexture(int width, int height, const void* pixels);
  void forgetObjects();

  GlFunctions gl_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool lost_ = false;
  std::uint64_t generation_ = 0;
  std::uint64_t contextGeneration_ = 0;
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
