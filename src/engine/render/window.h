#pragma once

#include <memory>
#include <string>

#include "base/line_sink.h"
#include "engine/cache/texture.h"
#include "engine/geometry.h"

struct SDL_Window;

namespace felt {

class TouchDispatcher;

// A real desktop window that shows rendered frames and turns the mouse
// into single touches. Optional: headless runs never open one.
class Window {
 public:
  // nullptr, with one log line, when no display is available.
  static std::unique_ptr<Window> open(const std::string& title, int width, int height, LineSink& log);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a frame stretched over the window.
  void present(const Texture& frame);
  // Handles pending events: the left mouse button becomes touches in design
  // points (origin lower-left) of `designSize`. False once the window was closed.
  bool pollEvents(TouchDispatcher& touches, Size designSize);

 private:
  explicit Window(SDL_Window* window) : window_(window) {}
  SDL_Window* window_;
  bool mouseDown_ = false;
};

}  // namespace felt
