/*
 * Builds a list of shell patterns from a module folder's ignore file plus a few built-in names,
 * then tests relative paths against it, so that a match on a folder covers what lies below it.
 */
#include "pack/ignore_list.h"

#include <fnmatch.h>

#include <fstream>

namespace felt::pack {

IgnoreList IgnoreList::forFolder(const std::string& dir) {
  IgnoreList list;
  list.patterns_ = {"README.md", ".luarc.json", kFileName};
  std::ifstream in(dir + "/" + kFileName);
  for (std::string line; std::getline(in, line);) {
    // Blanks go before slashes: "out/ \r" first becomes "out/" and then "out".
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    while (!line.empty() && line.back() == '/') line.pop_back();
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    if (line.starts_with('/')) line = line.substr(1);
    if (!line.empty()) list.patterns_.push_back(line);
  }
  return list;
}

bool IgnoreList::ignores(const std::string& relativePath) const {
  // The path itself and each folder above it.
  for (std::size_t end = relativePath.find('/');; end = relativePath.find('/', end + 1)) {
    // For "a/b/c.lua" the rounds test "a", "a/b" and the whole path.
    const std::string path = relativePath.substr(0, end);
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (const std::string& pattern : patterns_) {
      const bool anchored = pattern.find('/') != std::string::npos;
      if (fnmatch(pattern.c_str(), anchored ? path.c_str() : name.c_str(), FNM_PATHNAME) == 0) return true;
    }
    if (end == std::string::npos) return false;
  }
}

}  // namespace felt::pack
