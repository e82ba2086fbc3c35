#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "base/value.h"

namespace felt {

// Typed reads of a message's fields for one handler. A field that is missing
// or of another kind reads as the given default; all such fields of one
// message are reported together in one log line, so bad input never throws
// and never floods the log.
class MsgFields {
 public:
  MsgFields(const Value& msg, std::string_view handler, LineSink& log)
      : msg_(msg), handler_(handler), log_(log) {}
  ~MsgFields() { done(); }
  MsgFields(const MsgFields&) = delete;
  MsgFields& operator=(const MsgFields&) = delete;

  // Integers, and numbers with no fraction.
  std::int64_t integer(std::string_view key, std::int64_t def = 0);
  // Numbers, and texts that hold a decimal number.
  double number(std::string_view key, double def = 0);
  std::string text(std::string_view key, std::string def = "");
  bool boolean(std::string_view key, bool def = false);
  // A table field; a new empty table otherwise.
  Value table(std::string_view key);

  // Writes the line of problems, once.
  void done();

 private:
  void problem(std::string_view key, const Value& v);

  const Value& msg_;
  std::string handler_;
  LineSink& log_;
  std::string problems_;
};

// A decimal text as a number, or nothing.
std::optional<double> numberFromText(std::string_view text);

}  // namespace felt
