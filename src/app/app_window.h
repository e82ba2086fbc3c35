#pragma once

#include <cstdint>
#include <memory>

#include "app/display_settings.h"
#include "app/host_notifications.h"
#include "base/line_sink.h"
#include "engine/director.h"
#include "engine/render/renderer.h"

struct SDL_Window;
struct SDL_Rect;
struct SDL_Surface;

namespace felt {

// A real desktop window showing the running scene (at half the design size
// unless told otherwise),
// drawn through OpenGL ES when a context opens on it (else in software).
// Mouse presses are single touches; typed text and keys go to the edit box
// being edited; minimizing and restoring are the host's background and
// foreground notifications. A frame is drawn and presented only when the
// director says something shown changed, and never while the app is in the
// background; then only what changed is drawn again (the renderer's kept
// frame), and in software only the changed rectangle is shown.
class AppWindow {
 public:
  // nullptr, with one log line, when no display can be opened.
  static std::unique_ptr<AppWindow> open(Size designSize, Size windowSize, LineSink& log);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Handles input and draws the frame if it needs it; false once the window
  // was closed.
  bool frame(Director& director, HostNotifications& notifications);
  // The window's size in pixels.
  Size frameSize() const;
  bool drawsOnGpu() const { return renderer_.usesGpu() && gpu_; }
  // Takes the frame and design size the app set (the orientation switch
  // turns both): the window is resized to the frame.
  void follow(Size frame, Size design);
  // While in the background nothing is drawn; coming back draws at once.
  void setInBackground(bool background, Director& director);
  std::uint64_t framesDrawn() const { return framesDrawn_; }

 private:
  AppWindow(SDL_Window* window, Size designSize, Size windowSize, bool gpu)
      : window_(window), design_(designSize), asked_(windowSize), gpu_(gpu) {}
  void draw(Scene& scene);
  // Where the design area lands in the window: the fit policy of the
  // current frame keeps the design width or height on screen.
  SDL_Rect placement() const;
  Vec2 toDesign(int x, int y) const;

  SDL_Window* window_;
  Size design_;
  Size asked_;  // the frame size last asked for
  bool gpu_;
  Renderer renderer_;
  bool pressed_ = false;
  // The software path shows only what changed, unless the window lost
  // what it showed (exposed, resized, a new surface).
  bool showWhole_ = true;
  const SDL_Surface* shownOn_ = nullptr;
  bool background_ = false;
  std::uint64_t framesDrawn_ = 0;
};

}  // namespace felt
