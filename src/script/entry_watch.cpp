/*
 * Adds up a running entry's time from pairs of looks that saw the same word, and names it once the
 * sum reaches the limit.
 */
#include "script/entry_watch.h"

namespace felt::script {

bool EntryWatch::look(double now, double limit) {
  const std::uint64_t word = word_.load(std::memory_order_relaxed);
  const bool sameStretch = word == seenWord_;
  const double since = now - seenAt_;
  seenWord_ = word;
  seenAt_ = now;
  if (!(word & kRunning)) return false;
  const std::uint64_t entry = word >> kEntryShift;
  if (entry != seenEntry_) {
    seenEntry_ = entry;
    ran_ = 0;
  } else if (sameStretch) {
    ran_ += since;
  }
  if (ran_ < limit) return false;
  // With a limit of 2, a word named at 10 is not named again before 12; a word changed by a pause
  // does not wait.
  if (word == namedWord_ && now - namedAt_ < limit) return false;
  namedWord_ = word;
  namedAt_ = now;
  named_.store(word, std::memory_order_release);
  return true;
}

}  // namespace felt::script
