#pragma once

namespace felt {

// What `--version` prints: the project version and the commit the build was
// configured from ("unknown" outside a git checkout).
const char* buildVersion();
const char* buildCommit();

}  // namespace felt
