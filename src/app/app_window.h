#pragma once

#include <memory>

#include "app/display_settings.h"
#include "app/host_notifications.h"
#include "base/line_sink.h"
#include "engine/director.h"
#include "engine/render/renderer.h"

struct SDL_Window;
struct SDL_Rect;

namespace felt {

// A real desktop window showing the running scene at half the design size.
// Mouse presses are single touches; typed text and keys go to the edit box
// being edited; losing and regaining focus are the host's background and
// foreground notifications.
class AppWindow {
 public:
  // nullptr, with one log line, when no display can be opened.
  // `scale` is the window's size over the design size.
  static std::unique_ptr<AppWindow> open(Size designSize, float scale, LineSink& log);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Handles input and draws one frame; false once the window was closed.
  bool frame(Director& director, HostNotifications& notifications);
  // The window's size in pixels.
  Size frameSize() const;

 private:
  AppWindow(SDL_Window* window, Size designSize) : window_(window), design_(designSize) {}
  // Where the design area lands in the window: the fit policy of the
  // current frame keeps the design width or height on screen.
  SDL_Rect placement() const;
  Vec2 toDesign(int x, int y) const;

  SDL_Window* window_;
  Size design_;
  Renderer renderer_;
  bool pressed_ = false;
};

}  // namespace felt
