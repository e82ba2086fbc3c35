/*
 * Turns loosely typed message fields into plain values, with a default for each field that does
 * not fit. Reads collect their problems in one string, which done() or the destructor writes as a
 * single log line. The reader keeps references to the message and the log, so both must outlive
 * it.
 */
#include "session/msg_fields.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace felt {

std::optional<double> numberFromText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double d = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  // The whole text must be used up: " 12.5 " gives 12.5, but "12abc" gives nothing. The finite
  // test is needed because from_chars also accepts "inf" and "nan".
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

void MsgFields::problem(std::string_view key, const Value& v) {
  if (!problems_.empty()) problems_ += ", ";
  problems_ += std::string(key) + (v.isNil() ? " missing" : " of wrong kind");
}

std::int64_t MsgFields::integer(std::string_view key, std::int64_t def) {
  Value v = msg_.get(Value(key));
  if (v.isInteger()) return v.asInteger();
  // Accepts 3.0 as 3 and rejects 3.5. The limit lies just below the 64-bit maximum of about
  // 9.22e18.
  if (v.isNumber() && std::isfinite(v.asNumber()) && v.asNumber() == std::floor(v.asNumber()) &&
      std::fabs(v.asNumber()) < 9.0e18) {
    return v.asInteger();
  }
  problem(key, v);
  return def;
}

double MsgFields::number(std::string_view key, double def) {
  Value v = msg_.get(Value(key));
  if (v.isNumber()) return v.asNumber();
  if (v.isText()) {
    if (std::optional<double> d = numberFromText(v.asText())) return *d;
  }
  problem(key, v);
  return def;
}

std::string MsgFields::text(std::string_view key, std::string def) {
  Value v = msg_.get(Value(key));
  if (v.isText()) return v.asText();
  problem(key, v);
  return def;
}

bool MsgFields::boolean(std::string_view key, bool def) {
  Value v = msg_.get(Value(key));
  if (v.isBoolean()) return v.asBool();
  problem(key, v);
  return def;
}

Value MsgFields::table(std::string_view key) {
  Value v = msg_.get(Value(key));
  if (v.isTable()) return v;
  problem(key, v);
  return Value::table();
}

void MsgFields::done() {
  if (problems_.empty()) return;
  log_.line(handler_ + ": bad message, defaults used for " + problems_);
  // Emptied so that the destructor does not repeat the line after an explicit call.
  problems_.clear();
}

}  // namespace felt
