#pragma once

#include <optional>
#include <string>

#include "base/value.h"

namespace felt {

// Reads the build settings file. A missing, unreadable or non-JSON file, or
// one whose top level is not an object, gives nullopt and the reason in
// `error`.
std::optional<Value> loadSettingsFile(const std::string& path, std::string& error);

}  // namespace felt
