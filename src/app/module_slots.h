#pragma once

#include <string>
#include <vector>

namespace felt {

// The module slots the shell loads: the start-up update's, then the lobby's.
const std::vector<std::string>& moduleSlots();

// For `--modules-dir DIR`: "" when every folder of DIR is a slot (hidden
// folders such as .git are left alone), else the one line that refuses it.
std::string foreignModuleFolder(const std::string& dir);

}  // namespace felt
