#pragma once

#include <deque>
#include <string>

#include "base/value.h"

namespace felt {

// The marquee's waiting texts with their repeat counts: -1 repeats until
// another text waits, 0 or 1 shows once, n shows n times.
class PmdQueue {
 public:
  struct Entry {
    std::string text;
    double times = 1;
  };

  // A non-text message is ignored (false). A count that is not a number, or
  // is below -1, becomes 1.
  bool push(const Value& msgText, const Value& times);
  // Applies the end of the head's pass: a repeating head gives way only to a
  // waiting text; any other head loses one pass and leaves at 0 or below.
  void finishHeadPass();

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const Entry& head() const { return entries_.front(); }
  const std::deque<Entry>& entries() const { return entries_; }

 private:
  std::deque<Entry> entries_;
};

}  // namespace felt
