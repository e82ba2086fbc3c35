#pragma once

#include <string>
#include <vector>

namespace felt::pack {

// One file of a module as the client will find it: its path below the
// module folder ('/' separated) and its bytes.
struct ModuleFile {
  std::string path;
  std::string content;
};

struct ModuleCheck {
  std::vector<std::string> problems;  // one line each; none when it passes
  std::string module;                 // as module.json names it ("" when it does not)
  std::size_t luaFiles = 0;
  bool ok() const { return problems.empty(); }
};

// What a module must be for the shell to run it: module.json a JSON object
// naming the module (a plain name) with its "scenes" present as Lua files;
// the file the shell creates of its slot there (llogin/CCLoginScene.lua of
// "login", and so on); every Lua file loadable by the shell's loader (Lua
// source only, no binary chunk; a path that names a module: letters,
// digits, '_', '-' and '/', no '.' but the one of ".lua") and compiling.
ModuleCheck checkModuleFiles(const std::vector<ModuleFile>& files);
// The same for a source folder, leaving out what its ignore list does.
ModuleCheck checkModuleFolder(const std::string& dir);
// The same for a package: the files below its top folder `module`/.
ModuleCheck checkPackagedModule(const std::string& zipPath, const std::string& module);

}  // namespace felt::pack
