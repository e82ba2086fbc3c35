/*
 * Turns numbers into short display text and offers small helpers for angles and script tables.
 * Input and output are mostly script values, so each function checks the kind first and answers an
 * unsuitable one with nil, an empty table or an error text.
 */
#include "util/format_number.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace felt {

namespace {

// C's "%.1f", as the scripts' own formatting rounds.
std::string oneDecimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

FormatResult convertNumberForShort(const Value& number) {
  if (!number.isNumber()) return {Value(), kNotNumeric};
  if (number.isInteger()) {
    std::int64_t n = number.asInteger();
    if (n < 1000000) return {number, ""};
    // Integer division cuts: 1999999 gives "1999K". Negative numbers never get here, as they are
    // below the threshold.
    return {Value(std::to_string(n / 1000) + "K"), ""};
  }
  double n = number.asNumber();
  // Written with "!" so that an undefined number, for which every comparison is false, comes back
  // unchanged too.
  if (!(n >= 1000000)) return {number, ""};
  // Room for the largest double, which has over 300 digits even after the division.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.0fK", std::floor(n / 1000));
  return {Value(std::string(buf)), ""};
}

Value onCoinUnitNum(const Value& amount, LineSink& notice) {
  if (!amount.isNumber()) {
    notice.line("onCoinUnitNum: no amount given");
    return Value();
  }
  double n = amount.asNumber();
  if (n >= 1e8) return Value(oneDecimal(std::floor(n / 1e6) / 100) + "亿");
  // Cut to hundreds first, then rounded to one decimal: 123456 becomes 1234, then 12.34, shown as
  // "12.3万". Exactly 10000 stays a plain number.
  if (n > 1e4) return Value(oneDecimal(std::floor(n / 100) / 100) + "万");
  return amount;
}

double radian2angle(double radians) {
  return radians * 57.29577951;
}
double angle2radian(double degrees) {
  return degrees * 0.01745329252;
}

Value declarEnumWithTable(const Value& start, const Value& names) {
  Value out = Value::table();
  Table* list = names.asTable();
  if (!list) return out;
  std::int64_t first = start.isNil() ? 1 : start.asInteger(1);
  for (std::size_t i = 1; i <= list->length(); ++i) {
    // With start 5, the names "a" and "b" get 5 and 6.
    out.set(list->get(Value(i)), Value(first + static_cast<std::int64_t>(i) - 1));
  }
  return out;
}

Value getTableMinKey(const Value& table) {
  Table* t = table.asTable();
  if (!t || t->empty()) return Value();
  Value min;
  for (const auto& [key, value] : *t) {
    // Nil marks that no key has been seen yet; the first key fixes the kind that the others must
    // share.
    if (min.isNil()) {
      if (!key.isNumber() && !key.isText()) return Value();
      min = key;
      continue;
    }
    if (key.isNumber() && min.isNumber()) {
      if (key.asNumber() < min.asNumber()) min = key;
    } else if (key.isText() && min.isText()) {
      // Texts compare character by character, so "10" comes before "9".
      if (key.asText() < min.asText()) min = key;
    } else {
      return Value();
    }
  }
  return min;
}

}  // namespace felt
