#pragma once

#include <ostream>
#include <string>

#include "base/value.h"

namespace felt {

// Reads the build settings file. A missing, unreadable or non-JSON file, or
// one whose top level is not an object, gives one line on `errors` and nil
// (the defaults).
Value loadSettingsFile(const std::string& path, std::ostream& errors);

}  // namespace felt
