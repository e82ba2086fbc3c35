#pragma once

#include <string>

namespace felt {

// Flushes one file's or folder's contents (a folder: its entries) to the
// disk; false when it cannot be opened or flushed.
bool syncPath(const std::string& path);
// Every file and folder below `root`, then `root` itself.
bool syncTree(const std::string& root);
// Swaps two existing paths in one step, so a crash sees either both before
// or both after; false (nothing changed) where the file system cannot.
bool exchangePaths(const std::string& a, const std::string& b);

}  // namespace felt
