/*
 * Formats timestamps and spans for display. The date functions go through localText, which applies
 * the device's time zone; getCurrentTimeStr and getLocalTimeSpanStr take the present from the
 * Clock passed in. Spans are plain arithmetic and know no time zone.
 */
#include "util/format_time.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace felt {

namespace {

// Gives "" when the time cannot be converted. strftime returns 0 if the result does not fit, and
// building the string from that count avoids reading a buffer whose content is then undefined.
std::string localText(std::int64_t timestamp, const char* format) {
  std::time_t t = static_cast<std::time_t>(timestamp);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "";
  char buf[64];
  std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

}  // namespace

std::string convertFullDate(std::int64_t timestamp) {
  return localText(timestamp, "%d/%m/%Y");
}
std::string convertDayMonth(std::int64_t timestamp) {
  return localText(timestamp, "%m/%d");
}
std::string getGivedTimeStr(std::int64_t timestamp) {
  return localText(timestamp, "%Y%m%d-%H:%M:%S");
}

std::string getCurrentTimeStr(const Clock& clock) {
  // floor, unlike a cast, also goes down for times before 1970.
  return getGivedTimeStr(static_cast<std::int64_t>(std::floor(clock.now())));
}

Value getLast7Date(std::int64_t timestamp) {
  constexpr std::int64_t kDay = 24 * 60 * 60;
  Value list = Value::table();
  for (std::int64_t i = 0; i < 7; ++i) {
    std::int64_t day = timestamp - i * kDay;
    // The second element keeps the time of day of `timestamp`, as it is moved by whole multiples
    // of 86400 seconds.
    list.asTable()->append(Value::list({Value(convertDayMonth(day)), Value(day)}));
  }
  return list;
}

Value getIndiaTimeTamp(const Value& timestamp, bool curTimeStampIndia) {
  if (!timestamp.isNumber()) return Value();
  if (curTimeStampIndia) return timestamp;
  constexpr std::int64_t kShift = 9000;  // 2.5 hours: Beijing to New Delhi
  if (timestamp.isInteger()) return Value(timestamp.asInteger() - kShift);
  return Value(timestamp.asNumber() - kShift);
}

FormatResult convertTimeSpanToString(const Value& seconds) {
  // Infinite and undefined values are stopped here, since the arithmetic below would give no
  // usable digits.
  if (!seconds.isNumber() || !std::isfinite(seconds.asNumber())) return {Value(), kNotNumeric};
  // Rounded first, so a span that rounds to zero never shows a sign.
  double span = std::floor(seconds.asNumber() + 0.5);
  const char* prefix = span < 0 ? "-" : "";
  span = std::fabs(span);
  // The parts stay doubles, so a huge span cannot overflow an integer. 3661 splits into 1 hour
  // with 61 left, then 1 minute and 1 second: "01:01:01".
  double hours = std::floor(span / 3600);
  double rest = span - hours * 3600;
  double minutes = std::floor(rest / 60);
  double secs = rest - minutes * 60;
  if (hours == 0) return {Value(fmt::format("{}{:02.0f}:{:02.0f}", prefix, minutes, secs)), ""};
  return {Value(fmt::format("{}{:02.0f}:{:02.0f}:{:02.0f}", prefix, hours, minutes, secs)), ""};
}

std::string getLocalTimeSpanStr(const Clock& clock, double offset) {
  // The offset is added before the floor, so fractions of both count together: 10.6 plus 0.5 gives
  // second 11.
  std::time_t t = static_cast<std::time_t>(std::floor(clock.now() + offset));
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "";
  bool pm = tm.tm_hour >= 13;
  return fmt::format("{} {:02}:{:02}:{:02}", pm ? "PM" : "AM", pm ? tm.tm_hour - 12 : tm.tm_hour, tm.tm_min,
                     tm.tm_sec);
}

}  // namespace felt
