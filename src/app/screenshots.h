#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell.h"
#include "engine/render/renderer.h"
#include "platform/background_jobs.h"

namespace felt {

// Saves PNGs of the running scene into a folder, each traced as kind
// "screenshot":
// - the scene, once it has settled: kSceneSettleSeconds of loop time after
//   it became the running one (its entry animations are over by then), or
//   on its last frame when it is replaced sooner;
// - every popup or panel laid over it (the UI kit's popups, loading tips,
//   toasts, keypad and failure panel, and any named child of the scene in the
//   popup band of z-orders), once it has stood kOverlaySettleSeconds; the file
//   name says which one, with the first words of its text;
// - the scene once more at the end of the run.
// A picture is as large as the frame in pixels, so it shows the bars and the
// text as the screen would.
// The times are loop time, so runs on the manual clock are repeatable. The
// frame is rendered on the loop; encoding and writing the PNG run on a
// worker, so a picture does not stall the frame it is taken on.
class Screenshots {
 public:
  static constexpr double kSceneSettleSeconds = 0.7;
  static constexpr double kOverlaySettleSeconds = 0.35;

  // Pictures show the frame (the UI kit's frame size) at `pixelDensity`
  // pixels per point, the design area fitted onto it with black bars. Each
  // picture's touchable nodes that the frame does not show whole are
  // logged and listed in its trace row ("offscreen").
  Screenshots(Shell& shell, std::string folder, int pixelDensity = 1);
  // False when the folder could not be made or written to.
  bool writable() const { return writable_; }

  // Called after every frame.
  void afterFrame();
  // The end picture; returns once every picture is on disk and traced.
  void finish();
  // Waits for the pictures taken so far to be on disk, and traces them.
  void flushWrites();

 private:
  struct Overlay {
    std::weak_ptr<Node> node;
    double since = 0;
    bool saved = false;
  };
  void trackOverlays(Scene& scene, double now);
  void save(const std::string& what);

  Shell& shell_;
  std::string folder_;
  Renderer renderer_;
  const Scene* lastScene_ = nullptr;
  double sceneSince_ = 0;
  bool sceneSaved_ = false;
  std::vector<Overlay> overlays_;
  int count_ = 0;
  int density_ = 1;
  bool writable_ = false;
  BackgroundJobs writer_;  // last: its pending writes go before the rest
};

// What the screenshot of an overlay is called: its node name, then up to four
// words of the text it shows, lower case ("CommonPopup-by-signing-up-you").
std::string describeOverlay(Node& overlay);

}  // namespace felt
