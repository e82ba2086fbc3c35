#include "app/app_window.h"

#include <SDL.h>
#include <fmt/format.h>

#include "app/window_input.h"

namespace felt {

std::unique_ptr<AppWindow> AppWindow::open(Size designSize, float scale, LineSink& log) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log.line(fmt::format("window: no display ({})", SDL_GetError()));
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow("Felt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        static_cast<int>(designSize.width * scale),
                                        static_cast<int>(designSize.height * scale), SDL_WINDOW_RESIZABLE);
  if (!window) {
    log.line(fmt::format("window: cannot open ({})", SDL_GetError()));
    return nullptr;
  }
  // Typed text reaches the edit box being edited (see deliverKeyboardEvent).
  SDL_StartTextInput();
  return std::unique_ptr<AppWindow>(new AppWindow(window, designSize));
}

AppWindow::~AppWindow() {
  SDL_DestroyWindow(window_);
}

Size AppWindow::frameSize() const {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  return Size(static_cast<float>(w), static_cast<float>(h));
}

SDL_Rect AppWindow::placement() const {
  const Size frame = frameSize();
  const DisplaySettings display = displaySettingsForFrame(frame.width, frame.height);
  const float scale =
      display.fit == FitPolicy::FixedWidth ? frame.width / design_.width : frame.height / design_.height;
  const int w = static_cast<int>(design_.width * scale + 0.5f),
            h = static_cast<int>(design_.height * scale + 0.5f);
  return SDL_Rect{(static_cast<int>(frame.width) - w) / 2, (static_cast<int>(frame.height) - h) / 2, w, h};
}

Vec2 AppWindow::toDesign(int x, int y) const {
  const SDL_Rect area = placement();
  return Vec2(static_cast<float>(x - area.x) * design_.width / static_cast<float>(area.w),
              design_.height - static_cast<float>(y - area.y) * design_.height / static_cast<float>(area.h));
}

bool AppWindow::frame(Director& director, HostNotifications& notifications) {
  TouchDispatcher& touch = director.getTouchDispatcher();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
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
    SDL_Rect area = placement();
    SDL_FillRect(screen, nullptr, 0);
    SDL_BlitScaled(image->surface(), nullptr, screen, &area);
    SDL_UpdateWindowSurface(window_);
  }
  return true;
}

}  // namespace felt
