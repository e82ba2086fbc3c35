/*
 * Owns the GL context, the single shader program, the shared quad buffers, the GPU copies of
 * textures and the kept render targets. One device serves the process, opened on a hidden window
 * or on one handed to attachWindow. imageFor brings a texture to the GPU: it uploads when the copy
 * is missing or its version is old, placing small images on shared atlas pages and the others in
 * textures of their own. sweepTextures later drops the copies of textures that have died. Losing
 * the context clears the GL names but keeps the atlas layout, so after restoreContext images
 * upload into their old slots.
 */
#include "engine/render/gl_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cache/texture.h"

namespace felt {
namespace {

// u_projection holds a scale in xy and an offset in zw, which is all a flat canvas needs in place
// of a matrix.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  v_texCoord = a_texCoord;
  v_color = a_color;
  gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
}
)";

// Texture coordinates need full precision for nearest sampling of large
// sheets. A drawing whose alpha (0..255, truncated like the software canvas)
// is not above u_alphaRef is discarded: that is how stencils count pixels.
// Exact alphas times 255 fall on multiples of 1/255, so a nudge smaller
// than that absorbs the float error without changing any result.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
uniform float u_alphaRef;
uniform float u_solid;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  vec4 c = v_color;
  if (v_texCoord.x >= -0.5) c *= texture2D(u_texture, v_texCoord);
  if (floor(c.a * 255.0 + 0.003) <= u_alphaRef) discard;
  gl_FragColor = u_solid > 0.5 ? vec4(1.0) : c;
}
)";

// Returns 0 after logging the driver's message when the source does not compile; setUp then gives
// up.
GLuint compile(const GlFunctions& gl, GLenum kind, const char* source) {
  GLuint shader = gl.CreateShader(kind);
  gl.ShaderSource(shader, 1, &source, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    SDL_Log("GL shader: %s", log);
    gl.DeleteShader(shader);
    return 0;
  }
  return shader;
}

// Only the exact value "software" turns GL off; an unset variable or another value leaves it on.
bool wantsSoftware() {
  const char* choice = std::getenv("FELT_RENDERER");
  return choice && std::strcmp(choice, "software") == 0;
}

// SDL reads these attributes when it creates a window or a context, so this must run before
// either. The 8 stencil bits are for the window's own framebuffer; off-screen targets bring their
// own.
void requestContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// The slot is allocated and never deleted, so the device is not torn down during static
// destruction, when SDL may already have shut down.
std::unique_ptr<GlDevice>& sharedSlot() {
  static std::unique_ptr<GlDevice>* slot = new std::unique_ptr<GlDevice>();
  return *slot;
}

}  // namespace

// The macro pastes each listed name behind "gl", so UseProgram is looked up as "glUseProgram". A
// missing function does not stop the loop, but makes the result false, and the device is then not
// used.
bool GlFunctions::load() {
  bool all = true;
#define FELT_GL_LOAD(type, name)                                    \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  all = all && name != nullptr;
  FELT_GL_FUNCTIONS(FELT_GL_LOAD)
#undef FELT_GL_LOAD
  return all;
}

// Tries to open a hidden device at most once; after a failure later calls return null without
// trying again, unless attachWindow has filled the slot meanwhile.
GlDevice* GlDevice::shared() {
  static bool tried = false;
  if (!tried && !sharedSlot()) {
    tried = true;
    if (wantsSoftware()) return nullptr;
    // Headless: the off-screen driver gives a GL ES context without a display.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !std::getenv("SDL_VIDEODRIVER"))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    requestContext();
    // A context needs a window to be current on, and this one is never shown, so its size does not
    // matter for drawing into targets.
    SDL_Window* hidden = SDL_CreateWindow("felt-gl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (hidden) sharedSlot() = open(hidden, true);
  }
  return sharedSlot().get();
}

GlDevice* GlDevice::existing() {
  return sharedSlot().get();
}

GlDevice* GlDevice::attachWindow(SDL_Window* window) {
  if (wantsSoftware() || !window) return nullptr;
  if (GlDevice* device = sharedSlot().get()) {
    // The existing context moves to the new window, so textures and programs made earlier stay
    // valid. If the move fails, the device keeps its old window.
    if (SDL_GL_MakeCurrent(window, device->context_) != 0) return nullptr;
    device->window_ = window;
    return device;
  }
  requestContext();
  sharedSlot() = open(window, false);
  return sharedSlot().get();
}

// On failure the window is destroyed only if ownsWindow says it was made for the device; a
// caller's window is left alone.
std::unique_ptr<GlDevice> GlDevice::open(SDL_Window* window, bool ownsWindow) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    if (ownsWindow) SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<GlDevice> device(new GlDevice());
  device->window_ = window;
  device->context_ = context;
  // setUp calls through the pointers that load fills, so the order matters.
  if (!device->gl_.load() || !device->setUp()) {
    SDL_GL_DeleteContext(context);
    if (ownsWindow) SDL_DestroyWindow(window);
    return nullptr;
  }
  // Presenting waits for nothing: the loop paces itself.
  SDL_GL_SetSwapInterval(0);
  // The device lives as long as the process, but SDL unloads GL with the
  // last GL window it closes: one more hold keeps it loaded.
  SDL_GL_LoadLibrary(nullptr);
  return device;
}

// Builds everything a fresh context lacks. It runs again from restoreContext, so any state the
// canvas relies on permanently belongs here.
bool GlDevice::setUp() {
  const GlFunctions& gl = gl_;
  GLuint vs = compile(gl, GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = compile(gl, GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return false;
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  // Locations take effect only at linking, so they are bound first. GlCanvas::flush uses the same
  // numbers 0, 1 and 2.
  gl.BindAttribLocation(program, 0, "a_position");
  gl.BindAttribLocation(program, 1, "a_texCoord");
  gl.BindAttribLocation(program, 2, "a_color");
  gl.LinkProgram(program);
  // The linked program no longer needs the shader names; GL frees the shaders once nothing has
  // them attached.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  program_ = {program, gl.GetUniformLocation(program, "u_projection"),
              gl.GetUniformLocation(program, "u_alphaRef"), gl.GetUniformLocation(program, "u_solid"),
              gl.GetUniformLocation(program, "u_texture")};
  gl.UseProgram(program);
  // The sampler reads texture unit 0, the unit made active below.
  gl.Uniform1i(program_.sampler, 0);

  // Every quad is two triangles over four vertices: one index list serves all.
  std::vector<GLushort> indices(static_cast<std::size_t>(kMaxQuads) * 6);
  for (int q = 0; q < kMaxQuads; ++q) {
    // Quad 2 starts at vertex 8 and gets 8, 9, 10 and 10, 9, 11. The indices are 16 bits wide, so
    // kMaxQuads * 4 must not exceed 65536.
    const auto v = static_cast<GLushort>(q * 4);
    const GLushort quad[6] = {v,
                              static_cast<GLushort>(v + 1),
                              static_cast<GLushort>(v + 2),
                              static_cast<GLushort>(v + 2),
                              static_cast<GLushort>(v + 1),
                              static_cast<GLushort>(v + 3)};
    std::memcpy(&indices[static_cast<std::size_t>(q) * 6], quad, sizeof quad);
  }
  gl.GenBuffers(1, &indexBuffer_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                indices.data(), GL_STATIC_DRAW);
  gl.GenBuffers(1, &vertexBuffer_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The arrays stay enabled for good; flush only sets their pointers.
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
  // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  return true;
}

// Leaves the new texture bound, so a caller in the middle of a batch has to bind its own again.
// Null pixels reserve storage with undefined content. The filter must be set because GL's default
// expects mipmaps, and GL ES 2 needs clamping for sizes that are not powers of two.
GLuint GlDevice::newTexture(int width, int height, const void* pixels) {
  const GlFunctions& gl = gl_;
  GLuint id = 0;
  gl.GenTextures(1, &id);
  gl.BindTexture(GL_TEXTURE_2D, id);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return id;
}

// Fills pages in shelves, from left to right and then downwards, taking the first page with room.
// A 30 x 20 image takes a 31 x 21 slot: the next one starts 31 texels further right, and the shelf
// is at least 21 high.
void GlDevice::pack(Copy& copy, int width, int height) {
  // A texel of air right and below keeps neighbours apart.
  const int w = width + 1, h = height + 1;
  for (std::size_t i = 0;; ++i) {
    // An empty page must hold the largest packed image with its air, so kMaxPacked has to stay
    // below kAtlasSide, or pages would be added without end.
    if (i == pages_.size()) pages_.push_back(Page{newTexture(kAtlasSide, kAtlasSide, nullptr)});
    Page& page = pages_[i];
    if (page.cursorX + w > kAtlasSide) {
      page.shelfY += page.shelfHeight;
      page.shelfHeight = page.cursorX = 0;
    }
    if (page.shelfY + h > kAtlasSide) continue;
    copy.image = {page.id, page.cursorX, page.shelfY, kAtlasSide, kAtlasSide};
    copy.page = static_cast<int>(i);
    page.cursorX += w;
    page.shelfHeight = std::max(page.shelfHeight, h);
    ++page.live;
    page.liveArea += static_cast<std::int64_t>(w) * h;
    return;
  }
}

void GlDevice::freeEmptyPages() {
  // Going backwards, an erase moves only pages already visited.
  for (std::size_t i = pages_.size(); i-- > 0;) {
    if (pages_[i].live > 0) continue;
    if (pages_[i].id) gl_.DeleteTextures(1, &pages_[i].id);
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i));
    // Copies refer to pages by index: when page 1 of three goes, the copies on page 2 must now say
    // 1.
    for (auto& [id, copy] : copies_)
      if (copy.page > static_cast<int>(i)) --copy.page;
  }
}

void GlDevice::repackIfWasteful() {
  // A single page is left as it is, however much of it is dead.
  if (pages_.size() < 2) return;
  std::int64_t dead = 0;
  for (const Page& page : pages_) dead += page.deadArea;
  // With two pages, more than one full page's worth of dead texels triggers the repack.
  const std::int64_t capacity = static_cast<std::int64_t>(pages_.size()) * kAtlasSide * kAtlasSide;
  // Dead slots, not the shelves' slack: packing again frees them for good,
  // so this cannot repeat frame after frame.
  if (dead * 2 > capacity) repack();
}

// Copies no texels: it deletes the pages and marks their images as never placed, so each is packed
// and uploaded again when imageFor next meets it. A GlImage handed out before this names a deleted
// texture and must not be used afterwards.
void GlDevice::repack() {
  for (Page& page : pages_)
    if (page.id) gl_.DeleteTextures(1, &page.id);
  pages_.clear();
  for (auto& [id, copy] : copies_) {
    // Images with textures of their own are not affected.
    if (copy.page < 0) continue;
    copy.page = -1;
    copy.image = GlImage{};
    copy.uploaded = false;
  }
  // Images land elsewhere, and where an image lies can change the texel a
  // scaled drawing samples at its edges.
  ++generation_;
}

// A copy is in one of three states: in a page slot (page >= 0), in a texture of its own (page < 0
// with an id), or not placed yet (page < 0 and id 0). An upload leaves the image's texture bound,
// while a current copy returns without touching GL.
GlImage GlDevice::imageFor(const Texture& texture) {
  const GlFunctions& gl = gl_;
  Copy& copy = copies_[texture.id()];
  if (copy.uploaded && copy.version == texture.version()) return copy.image;
  const int w = texture.width(), h = texture.height();
  if (copy.page < 0 && copy.image.id == 0) {
    copy.texture = texture.weak_from_this();
    if (texture.packable() && w <= kMaxPacked && h <= kMaxPacked) {
      pack(copy, w, h);
      // The same area pack added to liveArea, air included, so that sweepTextures can move exactly
      // that amount to deadArea.
      copy.area = (w + 1) * (h + 1);
    }
  }
  // The surface is asked for only when an upload is due, so a current copy can be drawn without
  // pixels in memory.
  const SDL_Surface* s = texture.surface();
  if (copy.page >= 0) {
    // A page made again after a lost context keeps every image's slot.
    Page& page = pages_[static_cast<std::size_t>(copy.page)];
    if (!page.id) page.id = newTexture(kAtlasSide, kAtlasSide, nullptr);
    copy.image.id = page.id;
    gl.BindTexture(GL_TEXTURE_2D, page.id);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, copy.image.x, copy.image.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                     s->pixels);
    clearAround(copy.image.x, copy.image.y, w, h);
  } else if (copy.image.id == 0) {
    copy.image = {newTexture(w, h, s->pixels), 0, 0, w, h};
  } else {
    // The page size in copy.image stays from the first upload, so a texture must keep its size
    // from version to version.
    gl.BindTexture(GL_TEXTURE_2D, copy.image.id);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels);
  }
  copy.version = texture.version();
  copy.uploaded = true;
  // GlCanvas compares this count before and after the call to learn whether its binding was
  // replaced.
  ++uploads_;
  // The GPU holds them now; an image that can decode them again lets its
  // pixels go.
  texture.dropPixels();
  return copy.image;
}

// A page used again still holds its old images' texels around the new one,
// and a drawing sampled at its very edge would show them: the texel of air
// on each side is cleared. Those texels are never another image's.
void GlDevice::clearAround(int x, int y, int width, int height) {
  const GlFunctions& gl = gl_;
  // One strip of zeros serves all four sides: the longer side plus a texel of air at each end.
  const std::vector<std::uint32_t> air(static_cast<std::size_t>(std::max(width, height) + 2), 0);
  const int left = std::max(x - 1, 0), top = std::max(y - 1, 0);
  // For x = 10 and width 5 the strips run from 9 to 15, 7 texels across.
  const int right = std::min(x + width, kAtlasSide - 1), bottom = std::min(y + height, kAtlasSide - 1);
  const int across = right - left + 1, down = bottom - top + 1;
  // At the page's border there is no air on that side, and the clamped strip would wipe the
  // image's own first or last texels, so each side is tested.
  if (y > 0) gl.TexSubImage2D(GL_TEXTURE_2D, 0, left, top, across, 1, GL_RGBA, GL_UNSIGNED_BYTE, air.data());
  if (y + height < kAtlasSide)
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, left, bottom, across, 1, GL_RGBA, GL_UNSIGNED_BYTE, air.data());
  if (x > 0) gl.TexSubImage2D(GL_TEXTURE_2D, 0, left, top, 1, down, GL_RGBA, GL_UNSIGNED_BYTE, air.data());
  if (x + width < kAtlasSide)
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, right, top, 1, down, GL_RGBA, GL_UNSIGNED_BYTE, air.data());
}

// For a texture whose newest content was drawn on the GPU: taking over its version stops imageFor
// from uploading older pixels over the drawing. Without an uploaded copy it does nothing.
void GlDevice::adoptDrawn(const Texture& texture) {
  if (auto it = copies_.find(texture.id()); it != copies_.end() && it->second.uploaded)
    it->second.version = texture.version();
}

void GlDevice::sweepTextures() {
  bool emptied = false;
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (it->second.texture.expired()) {
      if (it->second.page >= 0) {
        Page& page = pages_[static_cast<std::size_t>(it->second.page)];
        // A single slot is not handed out again; its area counts as dead until the whole page is
        // freed or repacked.
        --page.live;
        page.liveArea -= static_cast<std::int64_t>(it->second.area);
        page.deadArea += static_cast<std::int64_t>(it->second.area);
        emptied = emptied || page.live == 0;
      } else if (it->second.image.id) {
        gl_.DeleteTextures(1, &it->second.image.id);
      }
      it = copies_.erase(it);
    } else {
      ++it;
    }
  }
  // Renumbering pages walks copies_, so it waits until the loop above has finished erasing from
  // it.
  if (emptied) freeEmptyPages();
  repackIfWasteful();
}

// Counts pages at full size however empty they are, plus textures outside the atlas and the kept
// targets. Targets from newTarget and targetFor belong to their callers and are not included.
std::size_t GlDevice::gpuBytes() const {
  std::size_t texels = pages_.size() * static_cast<std::size_t>(kAtlasSide) * kAtlasSide;
  for (const auto& [id, copy] : copies_)
    if (copy.page < 0 && copy.image.id)
      texels +=
          static_cast<std::size_t>(copy.image.pageWidth) * static_cast<std::size_t>(copy.image.pageHeight);
  std::size_t bytes = texels * 4;
  // A colour texture and a stencil a target.
  auto target = [&bytes](const GlTarget* t) {
    // Four bytes of colour and one of stencil per pixel: a 100 x 50 target counts 25000.
    if (t) bytes += static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 5;
  };
  target(frame_.get());
  for (const auto& t : coverage_) target(t.get());
  return bytes;
}

// Gives back what can be rebuilt and returns the bytes freed. The sweep goes first, so that
// textures that have just died count as dead area, and here any dead area at all leads to a
// repack. Kept targets lose their content and are made anew when next asked for.
std::size_t GlDevice::trim() {
  if (lost_) return 0;
  const std::size_t before = gpuBytes();
  sweepTextures();
  std::int64_t dead = 0;
  for (const Page& page : pages_) dead += page.deadArea;
  if (dead > 0) repack();
  if (frame_) release(*frame_);
  frame_.reset();
  for (auto& t : coverage_)
    if (t) release(*t);
  coverage_.clear();
  // The driver frees deleted objects once it has run what was sent before
  // them; a static screen sends nothing more.
  gl_.Finish();
  const std::size_t after = gpuBytes();
  return before > after ? before - after : 0;
}

// Deletes nothing in GL, since the names died with their context. Pages keep their shelves and
// copies their slots; only ids and upload marks are cleared. The raised context number lets
// release recognise targets that callers still hold from the old context.
void GlDevice::forgetObjects() {
  program_ = Program{};
  vertexBuffer_ = indexBuffer_ = 0;
  for (Page& page : pages_) page.id = 0;
  for (auto& [id, copy] : copies_) {
    copy.uploaded = false;
    copy.image.id = 0;
  }
  frame_.reset();
  coverage_.clear();
  ++contextGeneration_;
  ++generation_;
}

void GlDevice::loseContext() {
  if (lost_) return;
  // Destroying a context frees everything made in it.
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  forgetObjects();
  lost_ = true;
}

// Does nothing unless the context was lost. On failure the device stays lost, so the call can be
// repeated.
bool GlDevice::restoreContext() {
  if (!lost_) return true;
  // A context that is already current is taken over; otherwise a new one is made on the device's
  // window.
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  if (!context) {
    requestContext();
    context = SDL_GL_CreateContext(window_);
  }
  if (!context) return false;
  // Function pointers may differ between contexts, so they are loaded again before setUp uses
  // them.
  if (SDL_GL_MakeCurrent(window_, context) != 0 || !gl_.load() || !setUp()) {
    SDL_GL_DeleteContext(context);
    return false;
  }
  context_ = context;
  SDL_GL_SetSwapInterval(0);
  lost_ = false;
  return true;
}

// A nonzero color is borrowed: the target draws into it, but release leaves it alone. On success
// the new framebuffer stays bound.
bool GlDevice::makeTarget(GlTarget& target, GLuint color, int width, int height) {
  const GlFunctions& gl = gl_;
  target.width = width;
  target.height = height;
  target.context = contextGeneration_;
  if (color) {
    target.color = color;
    target.ownsColor = false;
  } else {
    gl.GenTextures(1, &target.color);
    gl.BindTexture(GL_TEXTURE_2D, target.color);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  gl.GenRenderbuffers(1, &target.stencil);
  gl.BindRenderbuffer(GL_RENDERBUFFER, target.stencil);
  // GL ES 2 wants all attachments of a framebuffer to have the same size, so the stencil follows
  // the colour texture.
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
  gl.GenFramebuffers(1, &target.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.stencil);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Frees the parts already made and zeroes the target.
    release(target);
    return false;
  }
  return true;
}

void GlDevice::release(GlTarget& target) {
  const GlFunctions& gl = gl_;
  // Names of a context that died may belong to new objects now.
  if (!owns(target)) {
    target = GlTarget{};
    return;
  }
  // Unbinds first, so that nothing drawn later goes to a framebuffer about to be deleted.
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (target.framebuffer) gl.DeleteFramebuffers(1, &target.framebuffer);
  if (target.stencil) gl.DeleteRenderbuffers(1, &target.stencil);
  if (target.color && target.ownsColor) gl.DeleteTextures(1, &target.color);
  target = GlTarget{};
}

// The same size returns the same target with its content; another size releases it and starts
// afresh. A failure empties the slot, so the next call tries again.
GlTarget* GlDevice::keptTarget(std::unique_ptr<GlTarget>& slot, int width, int height) {
  if (lost_) return nullptr;
  if (slot && slot->width == width && slot->height == height) return slot.get();
  if (slot) release(*slot);
  slot = std::make_unique<GlTarget>();
  if (!makeTarget(*slot, 0, width, height)) slot.reset();
  return slot.get();
}

GlTarget* GlDevice::frameTarget(int width, int height) {
  return keptTarget(frame_, width, height);
}

GlTarget* GlDevice::coverageTarget(std::size_t level, int width, int height) {
  // Growing the list moves only the owning pointers, so targets handed out for other levels stay
  // where they are.
  if (coverage_.size() <= level) coverage_.resize(level + 1);
  return keptTarget(coverage_[level], width, height);
}

std::unique_ptr<GlTarget> GlDevice::newTarget(int width, int height) {
  if (lost_) return nullptr;
  auto target = std::make_unique<GlTarget>();
  if (!makeTarget(*target, 0, width, height)) return nullptr;
  return target;
}

// Makes the texture's own GPU copy the colour attachment, so drawing changes the texture directly
// and nothing has to be copied back.
std::unique_ptr<GlTarget> GlDevice::targetFor(const Texture& texture) {
  if (lost_) return nullptr;
  auto target = std::make_unique<GlTarget>();
  if (!makeTarget(*target, textureFor(texture), texture.width(), texture.height())) return nullptr;
  return target;
}

// Reads whichever framebuffer is bound, so the caller binds the target and flushes its canvas
// first. Row 0 of the target becomes the surface's first row, which suits targets drawn with
// topRowFirst.
void GlDevice::readPixels(Texture& texture) {
  SDL_Surface* s = texture.surface();
  gl_.ReadPixels(0, 0, s->w, s->h, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels);
}

}  // namespace felt
