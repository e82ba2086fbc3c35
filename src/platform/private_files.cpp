/*
 * Opens files and creates folders through POSIX calls, so an entry gets its permission bits in the
 * same call that creates it. Both openers turn a mode into open flags and wrap the descriptor in a
 * stdio stream, which then owns it.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace felt {

namespace fs = std::filesystem;

std::FILE* openPrivateFile(const std::string& path, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  // The mode argument counts only when open creates the file; an existing file keeps its
  // permissions.
  const int fd = ::open(path.c_str(), flags, kPrivateFileMode);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, append ? "ab" : "wb");
  if (!file) ::close(fd);
  return file;
}

std::FILE* openPrivateStream(const std::string& path, const std::string& mode) {
  const bool plus = mode.find('+') != std::string::npos;
  int flags = O_CLOEXEC;
  switch (mode.empty() ? '\0' : mode[0]) {
    case 'r':
      flags |= plus ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      errno = EINVAL;
      return nullptr;
  }
  const int fd = ::open(path.c_str(), flags, kPrivateFileMode);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode.c_str());
  if (!file) {
    // close may overwrite errno, and the caller is promised the reason fdopen failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return file;
}

bool makePrivateFolders(const std::string& path) {
  std::error_code ec;
  if (path.empty()) return false;
  if (fs::is_directory(path, ec)) return true;
  fs::path built;
  for (const fs::path& part : fs::path(path).lexically_normal()) {
    built /= part;
    // A trailing slash leaves an empty last part: "a/b/" is walked as a, b and "".
    if (part.empty() || fs::is_directory(built, ec)) continue;
    // EEXIST is tolerated because another process may create the folder after the check above.
    if (::mkdir(built.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
  }
  return fs::is_directory(path, ec);
}

}  // namespace felt
