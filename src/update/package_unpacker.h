#pragma once

#include <cstdint>
#include <string>

namespace felt {

// Limits that keep a hostile archive from filling the disk or escaping its
// folder. The defaults fit a script module comfortably.
struct UnpackLimits {
  std::uint64_t maxEntries = 20000;
  std::uint64_t maxTotalBytes = 512ull << 20;
  std::uint64_t maxEntryBytes = 128ull << 20;
  // Uncompressed over compressed size of every entry, and of the whole
  // archive over its file size; beyond it (and a 64 KiB allowance for tiny
  // files) the archive is a compression bomb.
  std::uint64_t maxRatio = 200;
};

struct UnpackResult {
  bool ok = false;
  std::string error;  // why the archive was refused or could not be written
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Extracts a zip archive into `destination` (created; it must not exist or
// be empty). Every entry is checked before anything is written: absolute
// names, ".." parts, links and special files, and sizes beyond the limits are
// refused, so a refused archive writes nothing. Each entry's CRC is checked.
// Folders and files are created private (0700, 0600).
UnpackResult unpackPackage(const std::string& archivePath, const std::string& destination,
                           const UnpackLimits& limits = {});

}  // namespace felt
