#pragma once

#include <string>

#include "base/value.h"

namespace felt::replay {

// The SHA-256 of each module folder directly under `dir` (its files' relative
// paths and bytes, in path order), as a table of folder name to lower-case
// hex. An empty table when `dir` is "" or holds no folder.
Value moduleDigests(const std::string& dir);

// The first module whose digest differs between the recording's table and
// this run's, as one line; "" when they agree.
std::string moduleDigestDifference(const Value& recorded, const Value& here);

}  // namespace felt::replay
