#pragma once

#include <cstdint>
#include <string>

#include "base/value.h"
#include "platform/clock.h"
#include "util/format_result.h"

namespace felt {

// Dates and times of whole-second timestamps, in the device's local time.
std::string convertFullDate(std::int64_t timestamp);  // "%d/%m/%Y"
std::string convertDayMonth(std::int64_t timestamp);  // "%m/%d"
// Seven entries, the given day first and each next one 24 hours earlier;
// each a list of the convertDayMonth text and the timestamp.
Value getLast7Date(std::int64_t timestamp);
std::string getGivedTimeStr(std::int64_t timestamp);  // "%Y%m%d-%H:%M:%S"
std::string getCurrentTimeStr(const Clock& clock);

// The timestamp unchanged when the server already sends India time, else
// two and a half hours earlier. An integer stays an integer; a non-number
// gives nil.
Value getIndiaTimeTamp(const Value& timestamp, bool curTimeStampIndia);

// A span of seconds as "mm:ss", or "hh:mm:ss" from one hour up, rounded to
// the nearest second (halves up), "-" in front when negative. A non-number
// (or an infinite or undefined one) is refused.
FormatResult convertTimeSpanToString(const Value& seconds);

// The local clock time at now plus `offset` seconds as "AM hh:mm:ss" for hours
// 0 to 12 and "PM hh:mm:ss" with the hour minus 12 for hours 13 to 23.
std::string getLocalTimeSpanStr(const Clock& clock, double offset = 0);

}  // namespace felt
