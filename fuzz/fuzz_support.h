#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace felt::fuzz {

// A private scratch folder for one fuzzing process, made on first use and
// removed at exit. The targets clear what they wrote after every input, so
// runs stay independent.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "felt-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& scratchDir() {
  static const ScratchDir dir;
  return dir.path();
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties `dir` (and creates it when missing).
inline void resetDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
}

// Where the fuzzed code reads shipped files from (proto/, res/).
inline std::string sourcePath(std::string_view relative) {
  return std::string(FELT_SOURCE_DIR) + "/" + std::string(relative);
}

// A broken promise of the code under test: reported like a crash.
inline void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace felt::fuzz
