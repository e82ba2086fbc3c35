#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "base/value.h"

namespace felt::replay {

// Writes a run's tape as the run goes: the header first, then each row with
// the tick it happened at. Rows are buffered within a tick and written at the
// next, so a long session holds one tick's rows at most. Unless told to keep
// them, personal data is masked as the trace masks it.
class TapeWriter {
 public:
  TapeWriter() = default;
  ~TapeWriter() { finish(); }
  TapeWriter(const TapeWriter&) = delete;
  TapeWriter& operator=(const TapeWriter&) = delete;

  // `header` is a table; the format and version are added to it.
  bool open(const std::string& path, Value header, bool keepPersonal);
  bool isOpen() const { return out_.is_open(); }
  bool keepsPersonal() const { return keepPersonal_; }

  // A frame starts: its tick, the clock after it and its length.
  void beginTick(std::uint64_t tick, double now, double dt);
  // An outside input through `door` ("tcp", "http"), fields as a table.
  void input(std::string_view door, Value fields);
  // One output of the run (`kind` "trace", "http").
  void output(std::string_view kind, Value fields);
  // Masks `value` unless personal data is kept.
  Value masked(const Value& value) const;
  // Writes the closing row and closes the file (once).
  void finish();

 private:
  void row(Value fields);

  std::ofstream out_;
  bool keepPersonal_ = false;
  std::uint64_t tick_ = 0;
  std::string pending_;
};

}  // namespace felt::replay
