/*
 * Stores texts first in, first out, and decides after a pass whether the head stays.
 */
#include "ui/pmd_queue.h"

namespace felt {

bool PmdQueue::push(const Value& msgText, const Value& times) {
  if (!msgText.isText()) return false;
  double count = times.isNumber() ? times.asNumber() : 1;
  if (count < -1) count = 1;
  entries_.push_back({msgText.asText(), count});
  return true;
}

void PmdQueue::finishHeadPass() {
  if (entries_.empty()) return;
  Entry& head = entries_.front();
  if (head.times == -1) {
    if (entries_.size() > 1) entries_.pop_front();
    return;
  }
  head.times -= 1;
  // A count of 2 drops to 1 and stays; 0 drops to -1 and leaves here, before it could count as
  // repeating.
  if (head.times <= 0) entries_.pop_front();
}

}  // namespace felt
