#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace felt {

// Watches the Lua files of a modules folder (felt --modules-dir DIR
// --watch): each poll gives the modules whose file changed since the last
// poll, by their require name ("lmain.CCMainScene" for
// DIR/main/lmain/CCMainScene.lua). Files whose path is not a plain module
// name are ignored.
class ModuleWatcher {
 public:
  explicit ModuleWatcher(std::filesystem::path root);

  std::vector<std::string> poll();

  // "main/lmain/CCMainScene.lua" -> "lmain.CCMainScene"; "" when the path is
  // not <module>/<name>.lua with letters, digits and '_' in every part.
  static std::string moduleName(const std::filesystem::path& relative);

 private:
  std::map<std::string, std::filesystem::file_time_type> scan() const;

  std::filesystem::path root_;
  std::map<std::string, std::filesystem::file_time_type> seen_;
};

}  // namespace felt
