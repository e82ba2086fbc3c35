#pragma once

#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "base/trace.h"
#include "base/value.h"
#include "core/global_state.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "ui/layer_stack.h"
#include "util/sound.h"

namespace felt {

// Everything the UI kit works with, handed to every kit function by
// reference: the director (running scene, scheduler, touch dispatch), gt,
// the assets (files, caches, fonts), the click sound, the diagnostic log and
// the run trace. It also keeps the kit's own long-lived state: the layer
// stack, the toast z-order counter and the open-popup counts.
class UiContext {
 public:
  UiContext(Director& director, GlobalState& gt, Assets& assets, Sound& sound, LineSink& log, Trace& trace)
      : director(director),
        gt(gt),
        assets(assets),
        sound(sound),
        log(log),
        trace(trace),
        layersStack(director) {}
  UiContext(const UiContext&) = delete;
  UiContext& operator=(const UiContext&) = delete;

  Director& director;
  GlobalState& gt;
  Assets& assets;
  Sound& sound;
  LineSink& log;
  Trace& trace;

  // The window's size in pixels, as the app opened it; the engine has no
  // view of its own to ask.
  Size frameSize = Director::kDesignSize;

  LayerStack layersStack;
  // Global z-orders handed to toasts; only grows.
  float toastZOrder = 10000;
  // Popups created and not yet gone from the scene graph, per class.
  int commonPopupRetainCount = 0;
  int gameCommonPopupRetainCount = 0;

  Scheduler& scheduler() { return director.getScheduler(); }
  Scene* runningScene() const { return director.getRunningScene(); }
  // The screen as full-screen views cover it: winSize, turned in portrait.
  Size screenSize() const {
    return gt.screen_portrait ? Size(gt.winSize.height, gt.winSize.width) : gt.winSize;
  }
  // winCenter, turned in portrait.
  Vec2 screenCenter() const {
    return gt.screen_portrait ? Vec2(gt.winCenter.y, gt.winCenter.x) : gt.winCenter;
  }
  // One run-trace line of `kind` with a "text" field.
  void traceText(std::string_view kind, std::string_view text) {
    if (!trace.enabled()) return;
    Value fields = Value::table();
    fields.set("text", std::string(text));
    trace.emit(kind, fields);
  }
};

}  // namespace felt
