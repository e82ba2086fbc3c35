/*
 * Flushes files and folders to the disk and swaps two paths atomically, with false as the only
 * report of a failure. A tree is flushed entry by entry through the single-path flush.
 */
#include "platform/durable_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>

namespace felt {

namespace fs = std::filesystem;

bool syncPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool syncTree(const std::string& root) {
  std::error_code ec;
  bool ok = true;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    // syncPath stands left of && so that one failed entry does not keep the later ones from being
    // flushed.
    ok = syncPath(it->path().string()) && ok;
  }
  return !ec && syncPath(root) && ok;
}

bool exchangePaths(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace felt
