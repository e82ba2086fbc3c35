#include "app/app_window.h"

#include <SDL.h>
#include <fmt/format.h>

#include "app/window_input.h"
#include "engine/render/gl_device.h"

namespace felt {

std::unique_ptr<AppWindow> AppWindow::open(Size designSize, Size windowSize, LineSink& log) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log.line(fmt::format("window: no display ({})", SDL_GetError()));
    return nullptr;
  }
  const int w = static_cast<int>(windowSize.width), h = static_cast<int>(windowSize.height);
  SDL_Window* window = SDL_CreateWindow("Felt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
  const bool gpu = window && GlDevice::attachWindow(window);
  if (window && !gpu) {
    // No GL here: a plain window that the software canvas fills.
    SDL_DestroyWindow(window);
    window =
        SDL_CreateWindow("Felt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  }
  if (!window) {
    log.line(fmt::format("window: cannot open ({})", SDL_GetError()));
    return nullptr;
  }
  if (!gpu) log.line("window: no OpenGL ES context, drawing in software");
  // Typed text reaches the edit box being edited (see deliverKeyboardEvent).
  SDL_StartTextInput();
  return std::unique_ptr<AppWindow>(new AppWindow(window, designSize, windowSize, gpu));
}

AppWindow::~AppWindow() {
  renderer_.releaseKept();
  SDL_DestroyWindow(window_);
}

Size AppWindow::frameSize() const {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  return Size(static_cast<float>(w), static_cast<float>(h));
}

SDL_Rect AppWindow::placement() const {
  const Size frame = frameSize();
  const auto frameW = static_cast<int>(frame.width), frameH = static_cast<int>(frame.height);
  const DesignArea area = designAreaOnFrame(frameW, frameH, design_.width, design_.height);
  // SDL counts rows from the top.
  return SDL_Rect{area.x, frameH - (area.y + area.height), area.width, area.height};
}

void AppWindow::follow(Size frame, Size design) {
  design_ = design;
  // Only a new size the app asked for: a size the person dragged stays.
  if (frame.width == asked_.width && frame.height == asked_.height) return;
  asked_ = frame;
  SDL_SetWindowSize(window_, static_cast<int>(frame.width), static_cast<int>(frame.height));
  showWhole_ = true;
}

// Window y grows downwards and design y upwards, hence the flip: the area's top row maps to the
// full design height. Points in the bars fall outside the design range and are returned unclamped.
Vec2 AppWindow::toDesign(int x, int y) const {
  const SDL_Rect area = placement();
  return Vec2(static_cast<float>(x - area.x) * design_.width / static_cast<float>(area.w),
              design_.height - static_cast<float>(y - area.y) * design_.height / static_cast<float>(area.h));
}

void AppWindow::setInBackground(bool background, Director& director) {
  background_ = background;
  if (!background) director.requestRedraw();
}

bool AppWindow::frame(Director& director, HostNotifications& notifications) {
  TouchDispatcher& touch = director.getTouchDispatcher();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Input and window changes (size, exposure) show in the next frame.
    if (e.type != SDL_MOUSEMOTION || pressed_) director.requestRedraw();
    if (deliverKeyboardEvent(e, director)) continue;
    switch (e.type) {
      case SDL_QUIT:
        return false;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          Vec2 p = toDesign(e.button.x, e.button.y);
          pressed_ = true;
          touch.touchBegan(p.x, p.y);
        }
        break;
      case SDL_MOUSEMOTION:
        if (pressed_) {
          Vec2 p = toDesign(e.motion.x, e.motion.y);
          touch.touchMoved(p.x, p.y);
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && pressed_) {
          Vec2 p = toDesign(e.button.x, e.button.y);
          pressed_ = false;
          touch.touchEnded(p.x, p.y);
        }
        break;
      case SDL_WINDOWEVENT:
        // Minimized is the desktop's background; a window that only lost
        // the focus is still seen and keeps playing.
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          notifications.notify(HostNotifications::Kind::EnterBackground);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED)
          notifications.notify(HostNotifications::Kind::EnterForeground);
        // What the window showed may be gone: the next frame shows all.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          showWhole_ = true;
        break;
      // A phone's memory warning (Android's and iOS's, through SDL).
      case SDL_APP_LOWMEMORY:
        notifications.notify(HostNotifications::Kind::MemoryWarning);
        break;
      // SDL on Android made a new context for one lost in the background:
      // the old one's objects are gone.
      case SDL_RENDER_DEVICE_RESET:
        notifications.notify(HostNotifications::Kind::ContextLost);
        notifications.notify(HostNotifications::Kind::ContextRestored);
        break;
      default:
        break;
    }
  }
  Scene* scene = director.getRunningScene();
  if (!scene || background_ || !director.needsRedraw()) return true;
  director.frameDrawn();
  draw(*scene);
  return true;
}

void AppWindow::draw(Scene& scene) {
  const SDL_Rect at = placement();
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  // Pixels with the origin at the lower left, as GL counts rows.
  const PixelBox area{at.x, h - (at.y + at.h), at.x + at.w, h - at.y};
  ++framesDrawn_;
  if (gpu_) {
    renderer_.drawToWindow(scene, design_, area, w, h);
    return;
  }
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return;
  // Drawn at the window's own size; only what changed is copied and shown.
  const FrameDamage::Outcome drawn = renderer_.drawKept(scene, design_, area, screen->w, screen->h);
  SDL_Surface* kept = renderer_.keptSurface();
  if (!kept) return;
  SDL_Rect changed{drawn.box.x0, drawn.box.y0, drawn.box.x1 - drawn.box.x0, drawn.box.y1 - drawn.box.y0};
  if (showWhole_ || screen != shownOn_) changed = SDL_Rect{0, 0, screen->w, screen->h};
  showWhole_ = false;
  shownOn_ = screen;
  if (changed.w <= 0 || changed.h <= 0) return;
  SDL_Rect to = changed;
  SDL_BlitSurface(kept, &changed, screen, &to);
  SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
}

}  // namespace felt
