#pragma once

#include <string>
#include <vector>

namespace felt::pack {

// What of a module folder stays out of its package: development files
// (README.md, .luarc.json, .feltignore itself) and the patterns of the
// folder's .feltignore, one a line (`#` starts a comment; `*` and `?` as in
// a shell; a pattern with a `/` matches the path from the folder, one
// without matches a file or folder name anywhere; a folder matched leaves
// out everything below it).
class IgnoreList {
 public:
  static constexpr const char* kFileName = ".feltignore";

  static IgnoreList forFolder(const std::string& dir);
  // `relativePath` uses '/' and starts below the module folder.
  bool ignores(const std::string& relativePath) const;

 private:
  std::vector<std::string> patterns_;
};

}  // namespace felt::pack
