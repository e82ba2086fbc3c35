#include "app/app_window.h"

#include <SDL.h>
#include <fmt/format.h>

namespace felt {

namespace {

constexpr float kWindowScale = 0.5f;

}  // namespace

std::unique_ptr<AppWindow> AppWindow::open(Size designSize, LineSink& log) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log.line(fmt::format("window: no display ({})", SDL_GetError()));
    return nullptr;
  }
  SDL_Window* window =
      SDL_CreateWindow("Felt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       static_cast<int>(designSize.width * kWindowScale),
                       static_cast<int>(designSize.height * kWindowScale), SDL_WINDOW_RESIZABLE);
  if (!window) {
    log.line(fmt::format("window: cannot open ({})", SDL_GetError()));
    return nullptr;
  }
  return std::unique_ptr<AppWindow>(new AppWindow(window, designSize));
}

AppWindow::~AppWindow() {
  SDL_DestroyWindow(window_);
}

Vec2 AppWindow::toDesign(int x, int y) const {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  return Vec2(static_cast<float>(x) * design_.width / static_cast<float>(w),
              design_.height - static_cast<float>(y) * design_.height / static_cast<float>(h));
}

bool AppWindow::frame(Director& director, HostNotifications& notifications) {
  TouchDispatcher& touch = director.getTouchDispatcher();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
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
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
          notifications.notify(HostNotifications::Kind::EnterBackground);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          notifications.notify(HostNotifications::Kind::EnterForeground);
        break;
      default:
        break;
    }
  }
  Scene* scene = director.getRunningScene();
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!scene || !screen) return true;
  TexturePtr image =
      renderer_.renderToTexture(*scene, static_cast<int>(design_.width), static_cast<int>(design_.height));
  if (image) {
    SDL_BlitScaled(image->surface(), nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
  }
  return true;
}

}  // namespace felt
