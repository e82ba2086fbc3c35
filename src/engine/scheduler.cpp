#include "engine/scheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace felt {

namespace {
// Frame dts are sums of float steps; without slack a 4 s timer stepped at
// 1/60 could miss its frame by a rounding error.
constexpr double kSlack = 1e-6;
}  // namespace

Scheduler::Handle Scheduler::scheduleScriptFunc(Callback callback, float interval, bool paused) {
  return add(std::move(callback), interval, paused, false);
}

Scheduler::Handle Scheduler::scheduleOnce(Callback callback, float delay) {
  return add(std::move(callback), delay, false, true);
}

Scheduler::Handle Scheduler::add(Callback callback, float interval, bool paused, bool once) {
  if (!callback) return 0;
  Entry entry;
  entry.handle = nextHandle_++;
  entry.callback = std::move(callback);
  entry.interval = interval > 0 ? interval : 0;
  entry.once = once;
  entry.paused = paused;
  (updating_ ? added_ : entries_).push_back(std::move(entry));
  return nextHandle_ - 1;
}

Scheduler::Entry* Scheduler::find(Handle handle) {
  return const_cast<Entry*>(static_cast<const Scheduler*>(this)->find(handle));
}

const Scheduler::Entry* Scheduler::find(Handle handle) const {
  if (handle <= 0) return nullptr;
  // Handles grow with scheduling order, so both lists are sorted by handle.
  for (const auto* list : {&entries_, &added_}) {
    auto it = std::lower_bound(list->begin(), list->end(), handle,
                               [](const Entry& e, Handle h) { return e.handle < h; });
    if (it != list->end() && it->handle == handle && !it->dead) return &*it;
  }
  return nullptr;
}

void Scheduler::unscheduleScriptEntry(Handle handle) {
  Entry* entry = find(handle);
  if (!entry) return;
  entry->dead = true;
  anyDead_ = true;
  if (!updating_) {
    // Release what the callback holds right away, not at the next frame.
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    anyDead_ = false;
  }
}

void Scheduler::setEntryPaused(Handle handle, bool paused) {
  if (Entry* entry = find(handle)) entry->paused = paused;
}

bool Scheduler::isScheduled(Handle handle) const {
  return find(handle) != nullptr;
}

std::size_t Scheduler::timerCount() const {
  auto live = [](const Entry& e) { return !e.dead; };
  return std::count_if(entries_.begin(), entries_.end(), live) +
         std::count_if(added_.begin(), added_.end(), live);
}

void Scheduler::fire(const Callback& callback, float since) {
  runGuarded([&] { callback(since); });
}

void Scheduler::runGuarded(const std::function<void()>& call) {
  if (!errorHandler_) {
    call();
    return;
  }
  try {
    call();
  } catch (const std::exception& e) {
    errorHandler_(e.what());
  } catch (...) {
    errorHandler_("unknown error");
  }
}

void Scheduler::update(float dt) {
  updating_ = true;
  // An exception without a handler leaves the pass; later passes still work.
  struct PassEnd {
    bool& updating;
    ~PassEnd() { updating = false; }
  } passEnd{updating_};
  // By index: callbacks only mark entries dead and new ones go to added_,
  // so entries_ keeps its shape for the whole pass.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.dead || entry.paused) continue;
    entry.elapsed += dt;
    if (entry.elapsed + kSlack < entry.interval) continue;
    double since = entry.elapsed;
    // Fire at most once per frame, but keep the phase: after a long frame
    // the next firing still falls on the timer's own beat.
    entry.elapsed =
        entry.interval > 0 ? std::fmod(std::max(entry.elapsed - entry.interval, 0.0), entry.interval) : 0;
    if (entry.once) {
      entry.dead = true;
      anyDead_ = true;
      // The callback may be the last owner of what it captured; keep it
      // alive for the call.
      Callback callback = std::move(entry.callback);
      fire(callback, static_cast<float>(since));
    } else {
      fire(entries_[i].callback, static_cast<float>(since));
    }
  }
  updating_ = false;
  if (anyDead_) {
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
    anyDead_ = false;
  }
  if (!added_.empty()) {
    for (auto& entry : added_) {
      if (!entry.dead) entries_.push_back(std::move(entry));
    }
    added_.clear();
  }
}

}  // namespace felt
