#include "engine/director.h"

#include <chrono>
#include <thread>

#include "base/trace.h"
#include "platform/clock.h"

namespace felt {

Director::Director(Clock& clock, Trace* trace)
    : clock_(clock),
      manualClock_(dynamic_cast<ManualClock*>(&clock)),
      trace_(trace),
      touch_([this]() -> Node* { return running_.get(); }, [this] { return orderRevision_; }) {}

Director::~Director() {
  end();
}

void Director::end() {
  next_.reset();
  if (Scene::Ptr scene = std::move(running_)) {
    scene->exitTransitionStart();
    scene->exit();
    scene->cleanup();
  }
}

void Director::replaceScene(Scene::Ptr scene) {
  // A scene inside another tree, or the one already running, cannot start.
  if (!scene || scene->getParent() || scene == running_) return;
  next_ = std::move(scene);
}

void Director::applyPendingScene() {
  if (!next_) return;
  Scene::Ptr incoming = std::move(next_);
  next_.reset();
  if (Scene::Ptr old = std::move(running_)) {
    old->exitTransitionStart();
    old->exit();
    old->cleanup();
  }
  running_ = incoming;
  noteOrderChange();
  if (incoming->getContentSize() == Size()) incoming->setContentSize(winSize_);
  if (trace_) {
    sceneFrames_.sceneSwitched(incoming->getClassName(), trace_);
    Value fields = Value::table();
    fields.set("name", incoming->getClassName());
    trace_->emit("scene", fields);
  }
  incoming->enter(this);
  incoming->enterTransitionFinish();
}

namespace {
// The director whose frame runs on this thread, if any.
thread_local Director* tFrameDirector = nullptr;
}  // namespace

void Director::runCallback(const std::function<void()>& call) {
  if (tFrameDirector) {
    tFrameDirector->getScheduler().runGuarded(call);
  } else {
    call();
  }
}

void Director::step(float dt) {
  // A frame started from inside a frame would run timers and actions in the
  // middle of their own pass; the outer frame already covers it.
  if (inFrame_) return;
  if (!(dt > 0)) dt = 0;
  if (paused_) {
    if (manualClock_) manualClock_->advance(dt);
    return;
  }
  inFrame_ = true;
  // Even a frame left by an exception ends, so the next one runs.
  struct FrameEnd {
    bool& inFrame;
    Director* outer;
    ~FrameEnd() {
      inFrame = false;
      tFrameDirector = outer;
    }
  } frameEnd{inFrame_, tFrameDirector};
  tFrameDirector = this;
  ++frames_;
  totalTime_ += dt;
  if (manualClock_) manualClock_->advance(dt);
  applyPendingScene();
  scheduler_.update(dt);
  actions_.update(dt, frames_);
}

void Director::setAnimationInterval(float seconds) {
  if (seconds > 0) frameInterval_ = seconds;
}

template <typename Done>
void Director::loop(const FrameCallback& frameCallback, Done done) {
  std::uint64_t count = 0;
  double elapsed = 0;
  double last = clock_.now();
  while (!done(count, elapsed)) {
    double frameStart = clock_.now();
    // The first frame has no previous one to measure from.
    double dt = (manualClock_ || count == 0) ? frameInterval_ : frameStart - last;
    last = frameStart;
    step(static_cast<float>(dt));
    ++count;
    elapsed += dt;
    if (frameCallback && !frameCallback()) return;
    if (!manualClock_) {
      const double now = clock_.now();
      if (trace_) sceneFrames_.frameEnded(now - frameStart, trace_);
      double wait = frameStart + frameInterval_ - now;
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
}

void Director::runFor(Seconds duration, const FrameCallback& frameCallback) {
  // Slack so 60 frames of 1/60 make one second despite rounding.
  loop(frameCallback, [&](std::uint64_t, double elapsed) { return elapsed + 1e-6 >= duration.value; });
}

void Director::runFor(Frames frames, const FrameCallback& frameCallback) {
  loop(frameCallback, [&](std::uint64_t count, double) { return count >= frames.value; });
}

}  // namespace felt
