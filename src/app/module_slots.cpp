/*
 * Holds the fixed list of slot names and checks a folder's direct subfolders against it, building
 * one message that names every stranger.
 */
#include "app/module_slots.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace felt {

const std::vector<std::string>& moduleSlots() {
  static const std::vector<std::string> slots = {"common", "login", "util", "main", "hall"};
  return slots;
}

std::string foreignModuleFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> foreign;
  // With ec given, a folder that cannot be opened yields no entries instead of throwing, so the
  // result is "" here too.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') || !entry.is_directory(ec)) continue;
    const auto& slots = moduleSlots();
    if (std::find(slots.begin(), slots.end(), name) == slots.end()) foreign.push_back(name);
  }
  if (foreign.empty()) return "";
  // Directory order is unspecified; sorting keeps the message the same from run to run.
  std::sort(foreign.begin(), foreign.end());
  std::string names, slots;
  for (const std::string& f : foreign) names += (names.empty() ? "" : ", ") + f;
  for (const std::string& s : moduleSlots()) slots += (slots.empty() ? "" : ", ") + s;
  return "--modules-dir " + dir + ": " + names + (foreign.size() == 1 ? " is" : " are") +
         " not a module slot; the shell loads " + slots;
}

}  // namespace felt
