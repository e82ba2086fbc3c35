#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace felt {

// Timers run on the single loop thread, once per frame, in the order they
// were scheduled. Callbacks may schedule and unschedule anything, themselves
// included; a timer scheduled while timers run waits for the next frame.
class Scheduler {
 public:
  // 0 means "no timer"; handles are never reused within a run.
  using Handle = std::int64_t;
  using Callback = std::function<void(float dt)>;

  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Repeats every `interval` seconds (0: every frame) until unscheduled. The
  // callback gets the time since it last fired (or since scheduled). A paused
  // timer keeps its place and does not advance until resumed.
  Handle scheduleScriptFunc(Callback callback, float interval, bool paused);
  // Fires once after `delay` seconds (0: next frame), then is gone.
  Handle scheduleOnce(Callback callback, float delay);
  // Unknown or already-finished handles are ignored.
  void unscheduleScriptEntry(Handle handle);
  void setEntryPaused(Handle handle, bool paused);

  bool isScheduled(Handle handle) const;
  std::size_t timerCount() const;

  // Advances every timer by dt and fires the due ones.
  void update(float dt);

  // Where an exception escaping a timer goes (the app's error trap); the
  // pass goes on with the next timer. Without one, it propagates.
  using ErrorHandler = std::function<void(const std::string& what)>;
  void setErrorHandler(ErrorHandler handler) { errorHandler_ = std::move(handler); }
  // Runs `call`, handing an exception it throws to the error handler (or
  // letting it propagate when there is none).
  void runGuarded(const std::function<void()>& call);

 private:
  struct Entry {
    Handle handle = 0;
    Callback callback;
    double interval = 0;
    double elapsed = 0;
    bool once = false;
    bool paused = false;
    bool dead = false;
  };

  Handle add(Callback callback, float interval, bool paused, bool once);
  void fire(const Callback& callback, float since);
  Entry* find(Handle handle);
  const Entry* find(Handle handle) const;

  std::vector<Entry> entries_;
  // Scheduled during update(); joined once the current pass is over.
  std::vector<Entry> added_;
  bool updating_ = false;
  bool anyDead_ = false;
  Handle nextHandle_ = 1;
  ErrorHandler errorHandler_;
};

}  // namespace felt
