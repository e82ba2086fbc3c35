#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"

namespace felt::replay {

// Where a replay first parted from its recording.
struct Difference {
  std::uint64_t tick = 0;
  std::string expected;
  std::string got;
};

// Reads a tape as the replay goes: the header at open, then one tick's rows
// at a time. The doors take that tick's inputs in order; the run's outputs
// are checked against the recorded ones in order, and the first one that
// differs is kept.
class TapeReader {
 public:
  // nullopt with `error` set (one line) when the file cannot be read, is not
  // a tape or is of another version.
  static std::optional<TapeReader> open(const std::string& path, std::string& error);

  const Value& header() const { return header_; }

  // Loads the rows of `tick`; false when the recording ended before it (or
  // the file is cut, which counts as a difference).
  bool beginTick(std::uint64_t tick);
  // The frame row of the loaded tick: the clock after it and its length.
  double frameNow() const { return frameNow_; }
  double frameDt() const { return frameDt_; }
  // Checks that the tick's recorded outputs were all made and its inputs all taken.
  void endTick();

  // The next input of the tick through `door`, if there is one; `peek` leaves
  // it in place.
  std::optional<Value> takeInput(std::string_view door);
  const Value* peekInput(std::string_view door) const;
  // Every input of the tick through `door`, taken.
  std::deque<Value> takeAllInputs(std::string_view door);

  // An output of the replay; compared with the next recorded one.
  void output(std::string_view kind, const Value& fields);
  // A fault seen by a door (an input asked for that was not recorded).
  void differ(std::string expected, std::string got);

  const std::optional<Difference>& difference() const { return difference_; }
  std::uint64_t tick() const { return tick_; }

 private:
  explicit TapeReader(std::ifstream in, Value header) : in_(std::move(in)), header_(std::move(header)) {}
  // The next row of the file into lookahead_; false at the end.
  bool readRow();

  std::ifstream in_;
  Value header_;
  std::optional<Value> lookahead_;
  bool ended_ = false;
  std::uint64_t tick_ = 0;
  double frameNow_ = 0;
  double frameDt_ = 0;
  std::map<std::string, std::deque<Value>, std::less<>> inputs_;
  std::deque<Value> outputs_;
  std::optional<Difference> difference_;
};

}  // namespace felt::replay
