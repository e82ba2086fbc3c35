/*
 * Finds changed Lua files by comparing two snapshots of path and write time. The constructor takes
 * the first snapshot, so files already present are not reported; each poll takes a new one,
 * reports the differences and keeps it for the next.
 */
#include "app/module_watcher.h"

#include <algorithm>
#include <cctype>

namespace felt {

namespace fs = std::filesystem;

namespace {

bool plainPart(const std::string& part) {
  return !part.empty() &&
         std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// A module folder has a few hundred files at most; a runaway tree (a link
// loop, say) is cut here.
constexpr std::size_t kMaxFiles = 5000;

}  // namespace

// scan() reads root_, so root_ must stay declared before seen_.
ModuleWatcher::ModuleWatcher(fs::path root) : root_(std::move(root)), seen_(scan()) {}

std::string ModuleWatcher::moduleName(const fs::path& relative) {
  if (relative.extension() != ".lua") return "";
  std::vector<std::string> parts;
  for (const auto& part : relative) parts.push_back(part.string());
  if (parts.size() < 2) return "";
  parts.back() = relative.stem().string();
  std::string name;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!plainPart(parts[i])) return "";
    if (!name.empty()) name += '.';
    name += parts[i];
  }
  // The first folder is checked but left out of the name: "a/x.lua" and "b/x.lua" both give "x".
  return plainPart(parts[0]) ? name : "";
}

std::map<std::string, fs::file_time_type> ModuleWatcher::scan() const {
  std::map<std::string, fs::file_time_type> found;
  std::error_code ec;
  // increment resets ec, so a failed file is skipped, while a failed walk ends the loop.
  for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    if (found.size() >= kMaxFiles) break;
    if (!it->is_regular_file(ec) || it->path().extension() != ".lua") continue;
    const fs::file_time_type time = it->last_write_time(ec);
    if (!ec) found[fs::relative(it->path(), root_, ec).generic_string()] = time;
  }
  return found;
}

std::vector<std::string> ModuleWatcher::poll() {
  std::map<std::string, fs::file_time_type> now = scan();
  std::vector<std::string> changed;
  for (const auto& [path, time] : now) {
    auto before = seen_.find(path);
    // Any different time counts, an older one too.
    if (before != seen_.end() && before->second == time) continue;
    const std::string name = moduleName(path);
    if (!name.empty()) changed.push_back(name);
  }
  // A deleted file drops out here, so it counts as changed when it returns.
  seen_ = std::move(now);
  return changed;
}

}  // namespace felt
