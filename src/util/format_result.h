#pragma once

#include <string>

#include "base/value.h"

namespace felt {

// The outcome of a formatting function that refuses some inputs: the value,
// or an error text that the script binding raises as a script error.
struct FormatResult {
  Value value;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The refusal text for a non-numeric argument.
inline constexpr const char* kNotNumeric = "the parameter should be numeric.";

}  // namespace felt
