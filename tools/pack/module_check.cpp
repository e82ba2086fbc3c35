/*
 * Decides whether a set of module files would load in the shell and collects every problem found
 * instead of stopping at the first. The folder and package entry points only gather paths and
 * bytes; both feed checkModuleFiles, so a source folder and its zip are held to the same rules.
 * That function indexes the files by path, checks module.json against the index, then compiles the
 * Lua files in one shared Lua state without running them. Problems met while gathering are merged
 * into the result.
 */
#include "pack/module_check.h"

#include <fmt/format.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <map>
#include <memory>
#include <sstream>

#include "base/json.h"
#include "pack/ignore_list.h"

namespace felt::pack {

namespace {

namespace fs = std::filesystem;

// The file the shell creates of each slot's module.
const std::map<std::string, std::string> kSlotFiles = {
    {"login", "llogin/CCLoginScene.lua"},
    {"main", "lmain/CCMainScene.lua"},
    {"hall", "app/views/PlayScene/CreatePlayScene.lua"},
    {"util", "util.lua"},
};

// True for a name that can stand as a single path component; it becomes the top folder of a
// package, so separators, "." and ".." are out.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// The loader turns '.' into '/', so a file whose path holds another '.'
// can never be required.
std::string modulePathProblem(const std::string& path) {
  // Cuts off ".lua"; the caller passes only paths longer than four characters with that ending.
  // "app/my.view.lua" leaves "app/my.view", and its '.' makes the path fail.
  const std::string stem = path.substr(0, path.size() - 4);
  const bool plain = std::all_of(stem.begin(), stem.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '/';
  });
  if (!plain)
    return path + ": the loader finds no module by this name (letters, digits, '_', '-' and '/' only)";
  return "";
}

// Compiles the file but never runs it. A bad path does not end the check, so a file can report
// both its name and a syntax error.
void checkLua(lua_State* L, const ModuleFile& file, ModuleCheck& result) {
  ++result.luaFiles;
  if (std::string problem = modulePathProblem(file.path); !problem.empty())
    result.problems.push_back(problem);
  // Mode "t" below would refuse a binary chunk as well; testing first gives a clearer message.
  if (file.content.starts_with(LUA_SIGNATURE)) {
    result.problems.push_back(file.path + ": a binary chunk; the shell loads Lua source only");
    return;
  }
  // The "@" tells Lua that the chunk name is a file name, so errors read like "util.lua:3: ...".
  const std::string chunkName = "@" + file.path;
  if (luaL_loadbufferx(L, file.content.data(), file.content.size(), chunkName.c_str(), "t") != LUA_OK) {
    result.problems.push_back(lua_tostring(L, -1));
  }
  // Drops the compiled function or the error message; the state is reused for the next file and
  // its stack would grow.
  lua_settop(L, 0);
}

void checkManifest(const std::map<std::string, const ModuleFile*>& byPath, ModuleCheck& result) {
  auto it = byPath.find("module.json");
  if (it == byPath.end()) {
    result.problems.push_back("module.json: missing (it names the module and its scenes)");
    return;
  }
  const std::optional<Value> json = parseJson(it->second->content);
  if (!json || !json->isTable()) {
    result.problems.push_back("module.json: not a JSON object");
    return;
  }
  const Value module = json->get("module");
  if (!module.isText() || !isPlainName(module.asText())) {
    result.problems.push_back("module.json: \"module\" must name the module (a plain name)");
  } else {
    result.module = module.asText();
  }
  const Value scenes = json->get("scenes");
  if (!scenes.isNil() && !scenes.isTable())
    result.problems.push_back("module.json: \"scenes\" must be a list");
  // Lists count from 1 as in Lua and end at the first nil. A missing "scenes" runs no round. The
  // scene "app/Main" needs the file "app/Main.lua".
  for (std::int64_t i = 1; scenes.isTable() && !scenes.get(i).isNil(); ++i) {
    const Value scene = scenes.get(i);
    if (!scene.isText() || !byPath.count(scene.asText() + ".lua"))
      result.problems.push_back(
          fmt::format("module.json: scene {} has no file {}.lua", scene.toText(), scene.toText()));
  }
  // A module whose name is no slot, or was refused above and left empty, finds no entry and needs
  // no such file.
  if (auto slot = kSlotFiles.find(result.module); slot != kSlotFiles.end() && !byPath.count(slot->second))
    result.problems.push_back(
        fmt::format("{}: missing (the shell creates it of the {} module)", slot->second, result.module));
}

std::string readFile(const fs::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on text, not on in, so it still counts as read. A file that
  // did not open leaves in failed without end of file.
  ok = static_cast<bool>(in) || in.eof();
  return text.str();
}

}  // namespace

ModuleCheck checkModuleFiles(const std::vector<ModuleFile>& files) {
  ModuleCheck result;
  std::map<std::string, const ModuleFile*> byPath;
  // Holds pointers into files, which outlives the map. Being sorted, it also puts the Lua problems
  // in path order.
  for (const ModuleFile& f : files) byPath[f.path] = &f;
  checkManifest(byPath, result);
  std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), lua_close);
  if (!L) {
    result.problems.push_back("cannot start Lua to compile the files");
    return result;
  }
  for (const auto& [path, file] : byPath) {
    if (path.size() > 4 && path.ends_with(".lua")) checkLua(L.get(), *file, result);
  }
  return result;
}

ModuleCheck checkModuleFolder(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    ModuleCheck result;
    result.problems.push_back(dir + ": not a folder");
    return result;
  }
  const IgnoreList ignore = IgnoreList::forFolder(dir);
  std::vector<ModuleFile> files;
  std::vector<std::string> unreadable;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = fs::relative(it->path(), dir).generic_string();
    if (ignore.ignores(path)) {
      // Saves walking a folder whose content would be ignored anyway.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // is_regular_file follows links, so links need their own test to be left out.
    if (!it->is_regular_file() || it->is_symlink()) continue;
    bool ok = false;
    std::string content = readFile(it->path(), ok);
    // The file is still added below, so a scene that exists but cannot be read is not also
    // reported as missing.
    if (!ok) unreadable.push_back(path + ": cannot be read");
    files.push_back({path, std::move(content)});
  }
  ModuleCheck result = checkModuleFiles(files);
  // An error in the walk ends the loop early; without this a half-read folder could pass.
  if (ec) result.problems.push_back("cannot read " + dir + ": " + ec.message());
  result.problems.insert(result.problems.end(), unreadable.begin(), unreadable.end());
  return result;
}

ModuleCheck checkPackagedModule(const std::string& zipPath, const std::string& module) {
  ModuleCheck result;
  int error = 0;
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
  if (!archive) {
    result.problems.push_back(zipPath + ": not a readable package");
    return result;
  }
  std::vector<ModuleFile> files;
  // The slash matters: for module "hall", "hall/util.lua" becomes "util.lua" and "hall2/util.lua"
  // is skipped.
  const std::string top = module + "/";
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
    const std::string name = st.name;
    if (!name.starts_with(top) || name.ends_with("/")) continue;
    std::string content(static_cast<std::size_t>(st.size), '\0');
    zip_file_t* entry = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    // A failed open counts as -1, so the one comparison below catches it together with a short
    // read.
    const zip_int64_t read = entry ? zip_fread(entry, content.data(), st.size) : -1;
    if (entry) zip_fclose(entry);
    if (read != static_cast<zip_int64_t>(st.size)) {
      result.problems.push_back(name + ": cannot be read from the package");
      continue;
    }
    files.push_back({name.substr(top.size()), std::move(content)});
  }
  zip_discard(archive);
  ModuleCheck checked = checkModuleFiles(files);
  checked.problems.insert(checked.problems.begin(), result.problems.begin(), result.problems.end());
  return checked;
}

}  // namespace felt::pack
