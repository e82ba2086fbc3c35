/*
 * Turns each emitted row into one line of JSON, hands it to the listener, and queues it in
 * pending_ while a file is open. The queue reaches the stream on flush(), on close, or as soon as
 * it holds 64 KiB.
 */
#include "base/trace.h"

#include <fmt/format.h>

#include <cmath>

#include "base/json.h"

namespace felt {

bool Trace::open(const std::string& path) {
  out_.open(path, std::ios::out | std::ios::trunc);
  open_ = out_.is_open();
  return open_;
}

void Trace::close() {
  // Must come before open_ is cleared: flush() does nothing without it.
  flush();
  out_.close();
  open_ = false;
}

void Trace::flush() {
  if (pending_.empty() || !open_) return;
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  out_.flush();
  pending_.clear();
}

void Trace::emit(std::string_view kind, const Value& fields) {
  if (!enabled()) return;
  double t = now_ ? now_() : 0.0;
  std::string line = fmt::format("{{\"t\":{:.3f},\"kind\":{}", t, toJson(Value(kind)));
  if (const Table* table = fields.asTable()) {
    for (const auto& [key, value] : *table) {
      line += fmt::format(",{}:{}", toJson(Value(key.toText())), toJson(value));
    }
  }
  line += "}";
  if (rowListener_) rowListener_(line);
  if (!open_) return;
  line += "\n";
  pending_ += line;
  if (pending_.size() >= kFlushAt) flush();
}

}  // namespace felt
