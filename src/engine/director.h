#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/action_manager.h"
#include "engine/geometry.h"
#include "engine/scene.h"
#include "engine/scene_frame_times.h"
#include "engine/scheduler.h"
#include "engine/text_input.h"
#include "engine/touch_dispatcher.h"

namespace felt {

class Clock;
class ManualClock;
class Trace;

// Drives frames: scene switches, timers, actions. One director per shell.
class Director {
 public:
  static constexpr Size kDesignSize{1334, 750};
  static constexpr float kDefaultFrameInterval = 1.0f / 60;

  struct Seconds {
    double value;
  };
  struct Frames {
    std::uint64_t value;
  };
  // Called after every frame of runFor; returning false ends the loop.
  using FrameCallback = std::function<bool()>;

  // With a ManualClock the director advances it by each frame's dt, so wall
  // time and frame time agree in tests.
  explicit Director(Clock& clock, Trace* trace = nullptr);
  // Ends the running scene (end() below).
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  Scheduler& getScheduler() { return scheduler_; }
  ActionManager& getActionManager() { return actions_; }
  TouchDispatcher& getTouchDispatcher() { return touch_; }
  Clock& getClock() { return clock_; }
  void setTrace(Trace* trace) { trace_ = trace; }

  // The switch happens at the start of the next frame; until then the old
  // scene keeps running. The last call before a frame wins. A null scene is
  // ignored.
  void replaceScene(Scene::Ptr scene);
  void runWithScene(Scene::Ptr scene) { replaceScene(std::move(scene)); }
  Scene* getRunningScene() const { return running_.get(); }
  Scene::Ptr getRunningSceneRef() const { return running_; }
  bool isSceneChangePending() const { return next_ != nullptr; }
  // Drops a pending scene and ends the running one: its exit events run and
  // its tree is cleaned up. The owner calls it while every service the
  // scenes use is still alive.
  void end();

  // The edit box that typed text goes to; null while none is editing.
  void setTextInputTarget(const std::shared_ptr<TextInputTarget>& target) { textInput_ = target; }
  std::shared_ptr<TextInputTarget> getTextInputTarget() const { return textInput_.lock(); }
  // Clears the target only if it is `target`, so a box that stops editing
  // after another one started leaves the new one alone.
  void releaseTextInputTarget(const TextInputTarget* target) {
    if (textInput_.lock().get() == target) textInput_.reset();
  }

  Size getWinSize() const { return winSize_; }
  void setWinSize(Size size) { winSize_ = size; }

  // One frame: the pending scene switch, then timers, then actions. Ignored
  // when called from inside a frame.
  void step(float dt);
  // The app's loop at the frame interval, sleeping between frames on a real
  // clock (on a manual clock it steps without sleeping).
  void runFor(Seconds duration, const FrameCallback& frameCallback);
  void runFor(Frames frames, const FrameCallback& frameCallback);
  float getAnimationInterval() const { return frameInterval_; }
  void setAnimationInterval(float seconds);
  // While paused a frame runs no scene switch, timer or action and adds
  // nothing to the loop time; only wall time passes (a manual clock still
  // advances), as in an app the system has suspended.
  void setPaused(bool paused) { paused_ = paused; }
  bool isPaused() const { return paused_; }

  // Whether the next frame needs drawing: something shown changed since
  // the last drawn frame (node and widget setters, tree changes, a scene
  // switch, input). The window draws only then and calls frameDrawn().
  void requestRedraw() { redraw_ = true; }
  bool needsRedraw() const { return redraw_; }
  void frameDrawn() { redraw_ = false; }
  // Counts changes of the running tree's draw order (children added or
  // removed, z-orders, visibility, touch listeners bound or dropped, scene
  // switches): a draw order collected at one count holds until it moves.
  std::uint64_t getOrderRevision() const { return orderRevision_; }
  void noteOrderChange() {
    ++orderRevision_;
    redraw_ = true;
  }

  std::uint64_t getTotalFrames() const { return frames_; }
  // Sum of all frame dts: the loop time the run trace stamps lines with.
  double getTotalTime() const { return totalTime_; }
  // True while step() runs.
  bool isInFrame() const { return inFrame_; }
  // Runs a callback of the frame (an action's call, a node event): inside a
  // frame an exception it throws goes to the scheduler's error handler, the
  // app's error trap, and the frame goes on; outside one it propagates.
  static void runCallback(const std::function<void()>& call);

 private:
  void applyPendingScene();
  template <typename Done>
  void loop(const FrameCallback& frameCallback, Done done);

  Clock& clock_;
  ManualClock* manualClock_;
  Trace* trace_;
  Scheduler scheduler_;
  ActionManager actions_;
  TouchDispatcher touch_;
  Scene::Ptr running_;
  Scene::Ptr next_;
  std::weak_ptr<TextInputTarget> textInput_;
  Size winSize_ = kDesignSize;
  float frameInterval_ = kDefaultFrameInterval;
  std::uint64_t frames_ = 0;
  double totalTime_ = 0;
  bool inFrame_ = false;
  bool paused_ = false;
  bool redraw_ = true;
  std::uint64_t orderRevision_ = 0;
  SceneFrameTimes sceneFrames_;
};

}  // namespace felt
