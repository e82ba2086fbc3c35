#pragma once

#include <filesystem>
#include <string>

namespace felt::bench {

// The repository's resources, as the shell's resource root ("…/res/").
inline std::string resources() {
  return (std::filesystem::path(FELT_SOURCE_DIR) / "res").string() + "/";
}

// A writable folder of the benchmark's own under the temp directory.
inline std::string scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

}  // namespace felt::bench
