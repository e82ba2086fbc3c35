#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"

namespace felt {

// Decodes JSON text into a Value: objects and arrays become tables (arrays at
// keys 1..n), null becomes nil. Bad JSON, or arrays and objects nested more
// than 512 levels deep, gives nullopt and, when asked, the reason in `error`.
std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr);

// Encodes a Value as compact JSON. A table whose keys are exactly 1..n becomes
// an array, any other table an object with text keys; the empty table is {}.
// Cycles are cut (the repeated table is written as null).
std::string toJson(const Value& value);

}  // namespace felt
