#pragma once

#include <string>
#include <vector>

#include "pack/update_site.h"

namespace felt::pack {

// The kinds `felt-pack new` makes: a module for each slot the shell loads a
// scene of, and a game table (a hall module with one table of its own).
const std::vector<std::string>& templateKinds();

struct NewModule {
  std::string kind;       // one of templateKinds()
  std::string dir;        // the module folder to make: missing or empty
  std::string templates;  // the folder holding one template folder per kind
  int gameId = 1009;      // the table's game (kind "table")
};

// Copies the kind's template into `dir` ("{{GAME_ID}}" in its texts becomes
// the game id); a folder that already holds files is left alone.
SiteResult newModule(const NewModule& request);

}  // namespace felt::pack
