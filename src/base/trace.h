#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "base/value.h"

namespace felt {

// The run trace: one JSON object per line with the loop time `t`, a `kind`
// ("scene", "event", "send", "recv", "popup", "toast", "loading", "log", ...)
// and the fields of that kind. Module authors read it to debug; end-to-end
// tests read it to check what happened. Closed by default: emitting costs one
// branch until a file is opened.
//
// Rows are buffered: the loop flushes once per frame, and closing (or
// destroying) the trace writes what is left, so a busy frame costs one
// write instead of one per row.
class Trace {
 public:
  using TimeSource = std::function<double()>;

  Trace() = default;
  ~Trace() { close(); }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool open(const std::string& path);
  void close();
  // Kept beside the stream: asking the stream is a call into the library.
  bool enabled() const { return open_ || rowListener_ != nullptr; }
  void setTimeSource(TimeSource now) { now_ = std::move(now); }
  // Sees each row as it is made (its JSON text, no newline), file or not:
  // a recorded run keeps the rows as its outputs.
  using RowListener = std::function<void(std::string_view row)>;
  void setRowListener(RowListener listener) { rowListener_ = std::move(listener); }

  // `fields` is a table (or nil); its entries are written beside t and kind.
  void emit(std::string_view kind, const Value& fields = Value());
  // Writes the buffered rows to the file.
  void flush();

 private:
  // Past this much, a frame's rows are written at once.
  static constexpr std::size_t kFlushAt = 64 * 1024;

  std::ofstream out_;
  bool open_ = false;
  std::string pending_;
  TimeSource now_;
  RowListener rowListener_;
};

}  // namespace felt
