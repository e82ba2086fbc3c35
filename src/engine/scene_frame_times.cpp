/*
 * Keeps a ring of recent frame times and, after a scene switch, tracks the longest frame until
 * report writes the row and ends the watch.
 */
#include "engine/scene_frame_times.h"

#include <algorithm>
#include <cmath>

#include "base/trace.h"
#include "base/value.h"

namespace felt {

void SceneFrameTimes::sceneSwitched(std::string name, Trace* trace) {
  // Reports the previous scene before its name and counts are overwritten.
  if (!scene_.empty()) report(trace);
  scene_ = std::move(name);
  framesSeen_ = 0;
  longest_ = *std::max_element(recent_.begin(), recent_.end());
}

void SceneFrameTimes::frameEnded(double seconds, Trace* trace) {
  recent_[recentNext_] = seconds;
  recentNext_ = (recentNext_ + 1) % recent_.size();
  if (scene_.empty()) return;
  longest_ = std::max(longest_, seconds);
  // report clears scene_, so later frames only feed the ring.
  if (++framesSeen_ == kAfter) report(trace);
}

void SceneFrameTimes::report(Trace* trace) {
  // Frames are timed only by the loop on the real clock.
  if (framesSeen_ > 0 && trace && trace->enabled()) {
    Value fields = Value::table();
    fields.set("name", scene_);
    fields.set("frames", static_cast<std::int64_t>(framesSeen_));
    // Rounds to tenths: 0.01234 s becomes 123, then 12.3 ms.
    fields.set("longest_ms", std::round(longest_ * 1e4) / 10);
    trace->emit("scene_frames", fields);
  }
  scene_.clear();
}

}  // namespace felt
