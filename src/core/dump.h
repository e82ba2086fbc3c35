#pragma once

#include <string>
#include <vector>

#include "base/value.h"

namespace felt {

// The aligned, readable rendering of a value that `dump` logs, one text per
// line. Tables are expanded down to level `nesting` (the top being level 1;
// 6 when `nesting` is not a number); a table met before shows as *REF*. Personal fields are masked as
// maskedField says, so a dump never puts them in the console or the log.
std::vector<std::string> dumpLines(const Value& value, const Value& description, const Value& nesting);

}  // namespace felt
