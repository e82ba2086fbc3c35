#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"
#include "replay/personal_mask.h"

namespace felt::replay {

// Writes a run's tape as the run goes: the header first, then each row with
// the tick it happened at. Rows are buffered within a tick and written at the
// next, so a long session holds one tick's rows at most (and the rows after
// an input still open, below). Unless told to keep them, personal data is
// masked as the trace masks it, in a shape that replays (PersonalMask).
//
// The flight recorder's tape goes to a ring in memory instead, whose rows
// stay as they came (bytes, texts) until a record is written: keeping them
// costs a copy, not a JSON line.
class TapeWriter {
 public:
  // A row given before its fields are final.
  using RowId = std::uint64_t;

  TapeWriter() = default;
  ~TapeWriter() { finish(); }
  TapeWriter(const TapeWriter&) = delete;
  TapeWriter& operator=(const TapeWriter&) = delete;

  // `header` is a table; the format and version are added to it.
  bool open(const std::string& path, Value header, bool keepPersonal);
  // The flight recorder: rows go to a ring in memory holding the last
  // `seconds` of ticks (and about `maxBytes` of rows at most), masked.
  void openRing(Value header, double seconds, std::size_t maxBytes);
  // Writes the ring to `path` at the start of the next tick (or at the end),
  // when the tick under way is whole: the header, with "from" set to the
  // first tick held when the ring no longer starts at the run's start, and
  // the rows of every whole tick held. A second ask before then keeps the
  // first path.
  void writeRingAt(const std::string& path);
  // The path asked for that is not written yet; "" when none.
  const std::string& ringPathAsked() const { return ringAsked_; }
  bool isOpen() const { return out_.is_open() || ring_; }
  bool keepsPersonal() const { return keepPersonal_; }

  // A frame starts: its tick, the clock after it and its length.
  void beginTick(std::uint64_t tick, double now, double dt);
  // An outside input through `door` ("tcp", "http"), fields as a table.
  void input(std::string_view door, Value fields);
  // Bytes a socket received (door "tcp", op "recv"). `open`: they may still
  // change (their frame has not come whole, so cannot be masked yet); the row
  // and every row after it wait until closeReceived gives the final bytes.
  // At the end an open row is written as it stands, so what it holds
  // meanwhile must be fit to be written.
  RowId received(std::string bytes, std::string error, bool open);
  void closeReceived(RowId row, std::string bytes);
  // One output of the run (`kind` "trace", "http").
  void output(std::string_view kind, Value fields);
  // A trace row, as its JSON text.
  void traceOutput(std::string row);
  // Masks `value` unless personal data is kept.
  Value masked(const Value& value) const;
  const PersonalMask& mask() const { return mask_; }
  // Writes the closing row and closes the file (once).
  void finish();

 private:
  struct Row {
    enum class Kind { Frame, Received, Trace, Fields };
    Kind kind = Kind::Fields;
    std::uint64_t tick = 0;
    bool open = false;
    double now = 0;     // Frame
    double dt = 0;      // Frame
    std::string text;   // Received: the bytes; Trace: the row
    std::string error;  // Received
    Value fields;       // Fields, "in" or "out" set
  };
  // The rows of one tick, as the ring keeps them.
  struct RingTick {
    std::uint64_t tick = 0;
    double now = 0;
    std::size_t bytes = 0;
    std::vector<Row> rows;
  };
  RowId add(Row row);
  // Hands on the rows up to the first open one.
  void passClosedRows();
  void keepInRing(Row row);
  void writeRing();
  static std::string text(const Row& row);

  std::ofstream out_;
  bool ring_ = false;
  std::string header_;  // of the ring, as JSON
  double ringSeconds_ = 0;
  std::size_t ringMaxBytes_ = 0;
  std::size_t ringBytes_ = 0;
  std::deque<RingTick> ringTicks_;
  std::string ringAsked_;
  bool keepPersonal_ = false;
  PersonalMask mask_;
  std::uint64_t tick_ = 0;
  std::deque<Row> pending_;
  RowId firstPending_ = 0;  // the id of pending_.front()
};

}  // namespace felt::replay
