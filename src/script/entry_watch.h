#pragma once

// Which entry into Lua runs now, as the script thread tells it with one
// plain store on entering and one on leaving (no clock read), and the looks
// of a watcher that measures from outside how long that entry has run.
//
// The script thread publishes one word: the entry's number, the count of
// pauses it has come back from, and whether it runs. A watcher that sees the
// same running word at two looks credits that entry with the time between
// them; a pause changes the word, so a paused stretch is never credited, and
// the entry's time so far carries over the pause (unless entries of their
// own ran and were looked at meanwhile: then it starts again). The clock
// starts at the first look that sees an entry: an entry is never named
// overdue early, and at most two looks' intervals late.

#include <atomic>
#include <cstdint>

namespace felt::script {

class EntryWatch {
 public:
  // Script thread.
  bool running() const { return word_.load(std::memory_order_relaxed) & kRunning; }
  void begin() { publish((++entries_ << kEntryShift) | kRunning); }
  void end() { publish(0); }
  // Stops the entry's clock: nothing runs until resume (or entries of their
  // own, begun and ended meanwhile).
  std::uint64_t pause() {
    const std::uint64_t word = word_.load(std::memory_order_relaxed);
    publish(0);
    return word;
  }
  void resume(std::uint64_t paused) {
    if (paused & kRunning) publish(paused + kPauseStep);
  }

  // The signal handler on the script thread: the stretch the last overdue
  // look named still runs.
  bool namedStillRuns() const {
    const std::uint64_t word = word_.load(std::memory_order_relaxed);
    return (word & kRunning) && word == named_.load(std::memory_order_acquire);
  }

  // The watcher, from one thread at a time: true when the entry running now
  // has run `limit` seconds or more, which names it overdue. It is named
  // again after each further `limit` it goes on, in case the stop it was
  // sent did not take.
  bool look(double now, double limit);

 private:
  static constexpr std::uint64_t kRunning = 1;
  static constexpr std::uint64_t kPauseStep = 2;
  static constexpr int kEntryShift = 32;

  void publish(std::uint64_t word) {
    word_.store(word, std::memory_order_relaxed);
    // The script thread's own signal handler sees the stores in order.
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }

  std::atomic<std::uint64_t> word_{0};
  std::atomic<std::uint64_t> named_{0};
  std::uint64_t entries_ = 0;  // script thread

  // The watcher's own.
  std::uint64_t seenWord_ = 0;
  std::uint64_t seenEntry_ = 0;
  double seenAt_ = 0;
  double ran_ = 0;
  std::uint64_t namedWord_ = 0;
  double namedAt_ = 0;
};

}  // namespace felt::script
