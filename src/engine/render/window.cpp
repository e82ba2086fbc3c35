/*
 * Shows frames in an SDL window and passes the left mouse button to a TouchDispatcher as a touch.
 * A successful open holds the SDL video subsystem until the destructor releases it; a failed
 * window creation releases it at once. mouseDown_ carries a drag over from one pollEvents call to
 * the next.
 */
#include "engine/render/window.h"

#include <SDL.h>

#include "engine/touch_dispatcher.h"

namespace felt {

std::unique_ptr<Window> Window::open(const std::string& title, int width, int height, LineSink& log) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log.line(std::string("window could not be opened: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!w) {
    log.line(std::string("window could not be opened: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::unique_ptr<Window>(new Window(w));
}

Window::~Window() {
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::present(const Texture& frame) {
  // Fetched for every frame, because SDL invalidates the window surface when the window is
  // resized.
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return;
  SDL_BlitScaled(frame.surface(), nullptr, screen, nullptr);
  SDL_UpdateWindowSurface(window_);
}

bool Window::pollEvents(TouchDispatcher& touches, Size designSize) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  auto design = [&](int x, int y) {
    // Window y grows downwards, so it is flipped: at design height 800 in a window 400 high, y =
    // 100 becomes 800 - 200 = 600.
    return Vec2(x * designSize.width / w, designSize.height - y * designSize.height / h);
  };
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    // The loop goes on after a quit, so the events queued behind it are still handled.
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
      Vec2 p = design(e.button.x, e.button.y);
      mouseDown_ = true;
      touches.touchBegan(p.x, p.y);
    } else if (e.type == SDL_MOUSEMOTION && mouseDown_) {
      Vec2 p = design(e.motion.x, e.motion.y);
      touches.touchMoved(p.x, p.y);
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
      Vec2 p = design(e.button.x, e.button.y);
      mouseDown_ = false;
      touches.touchEnded(p.x, p.y);
    }
  }
  return open;
}

}  // namespace felt
