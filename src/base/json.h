#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"

namespace felt {

// What one decode may cost: the text's size, the nesting of arrays and
// objects (values are built and freed recursively), and the number of values
// it turns into (each element, key's value and container counts one).
struct JsonLimits {
  std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
  int maxDepth = 512;
  std::size_t maxValues = std::numeric_limits<std::size_t>::max();
};

// Decodes JSON text into a Value: objects and arrays become tables (arrays at
// keys 1..n), null becomes nil. Bad JSON, or text past a limit, gives nullopt
// and, when asked, the reason in `error`. Past a limit the decode stops
// there: its cost stays within the limits whatever the text.
std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr,
                               const JsonLimits& limits = {});

// Encodes a Value as compact JSON. A table whose keys are exactly 1..n becomes
// an array, any other table an object with text keys; the empty table is {}.
// Cycles are cut (the repeated table is written as null).
std::string toJson(const Value& value);

}  // namespace felt
