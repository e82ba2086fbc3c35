#pragma once

#include <cstdio>
#include <string>

namespace felt {

// The app's own data in its writable directory (the login token, updated
// modules, downloads) is readable by the app's user only: files are created
// 0600 and folders 0700, whatever the process's umask allows.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;

// Opens `path` like std::fopen with mode "wb" or "ab"; a file it creates is
// private. nullptr when it cannot be opened.
std::FILE* openPrivateFile(const std::string& path, bool append);

// Opens `path` like std::fopen with a C mode ("r", "w+", "ab", ...); a file
// it creates is private. nullptr (errno set) when it cannot be opened or the
// mode is not one.
std::FILE* openPrivateStream(const std::string& path, const std::string& mode);

// Creates every missing folder of `path` as a private folder; folders that
// exist keep their mode. True when `path` is a folder afterwards.
bool makePrivateFolders(const std::string& path);

}  // namespace felt
