/*
 * Brings chunk names and editor paths to one canonical form, so they can be compared as plain
 * strings. Each chunk name is resolved once and then answered from the map.
 */
#include "script/debugger_sources.h"

#include <filesystem>
#include <system_error>

#include "platform/file_utils.h"

namespace felt::script {

namespace fs = std::filesystem;

std::string DebugSources::normal(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
  // When the disk cannot resolve the path, it is tidied as text alone: /a/b/../c becomes /a/c.
  if (ec) full = fs::absolute(path, ec).lexically_normal();
  return full.string();
}

std::string DebugSources::shortName(const char* chunkName) {
  if (!chunkName) return "?";
  return chunkName[0] == '@' || chunkName[0] == '=' ? chunkName + 1 : chunkName;
}

const std::string& DebugSources::pathOf(const char* chunkName) {
  static const std::string none;
  if (!chunkName || chunkName[0] != '@') return none;
  auto [it, fresh] = paths_.try_emplace(chunkName);
  if (fresh) {
    const std::string name = chunkName + 1;
    const std::string found = fs::path(name).is_absolute() ? name : files_.fullPathForFilename(name);
    // A name the search does not find is resolved against the working directory, and that answer
    // is kept too.
    it->second = normal(found.empty() ? name : found);
  }
  return it->second;
}

}  // namespace felt::script
