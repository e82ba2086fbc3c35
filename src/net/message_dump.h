#pragma once

#include <string>

#include "base/value.h"

namespace felt {

// A message table as one JSON line for the diagnostics log. Fields that carry
// credentials (any key naming a password, token, secret or SMS code, at any
// depth) show as "***", so a debug log never holds a secret.
std::string dumpMessage(const Value& message);

}  // namespace felt
