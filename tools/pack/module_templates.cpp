/*
 * Makes a new module folder by copying template folders and filling in the game id. newModule
 * turns a request into an ordered list of layers and runs copyTemplate on each, with one file
 * count and one error text shared between the runs. The kind, the game id and the target folder
 * are checked before the first write. The order of the layers matters, because a later one
 * overwrites a file of the same relative path from an earlier one.
 */
#include "pack/module_templates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace felt::pack {

namespace {

namespace fs = std::filesystem;

SiteResult failed(std::string why) {
  SiteResult r;
  r.error = std::move(why);
  return r;
}

// Copies every file of `from` into `to`, replacing the placeholder.
bool copyTemplate(const fs::path& from, const fs::path& to, const std::string& gameId, std::size_t& files,
                  std::string& error) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const fs::path target = to / fs::relative(it->path(), from);
    fs::create_directories(target.parent_path(), ec);
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    // The placeholder is 11 characters long, which is the length replace() cuts out. The search
    // resumes where the id was put in; an id is plain digits, so it cannot form another
    // placeholder and the loop ends.
    for (auto at = content.find("{{GAME_ID}}"); at != std::string::npos; at = content.find("{{GAME_ID}}", at))
      content.replace(at, 11, gameId);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
      error = "cannot write " + target.string();
      return false;
    }
    ++files;
  }
  // The loop stops both at the end of the tree and on a failed step; ec tells the two apart.
  if (ec) error = "cannot read " + from.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

const std::vector<std::string>& templateKinds() {
  static const std::vector<std::string> kinds = {"login", "main", "hall", "table"};
  return kinds;
}

SiteResult newModule(const NewModule& request) {
  const auto& kinds = templateKinds();
  if (std::find(kinds.begin(), kinds.end(), request.kind) == kinds.end())
    return failed("no template '" + request.kind + "' (login, main, hall or table)");
  if (request.gameId <= 0) return failed("--game needs a positive game id");
  std::error_code ec;
  if (fs::exists(request.dir, ec) && !fs::is_empty(request.dir, ec))
    return failed(request.dir + " already holds files; a new module goes into a new folder");
  // A table is a hall module with a table registered in it.
  std::vector<std::string> layers = {request.kind == "table" ? "hall" : request.kind};
  // The table layer goes on top of the hall files, so a file present in both ends up as the
  // table's and is counted twice.
  if (request.kind == "table") layers.push_back("table");
  SiteResult r;
  std::size_t files = 0;
  for (const std::string& layer : layers) {
    const fs::path from = fs::path(request.templates) / layer;
    if (!fs::is_directory(from, ec)) return failed("template folder " + from.string() + " not found");
    if (!copyTemplate(from, request.dir, std::to_string(request.gameId), files, r.error)) return r;
  }
  r.ok = true;
  r.lines.push_back("made a " + request.kind + " module in " + request.dir + " (" + std::to_string(files) +
                    " files)");
  return r;
}

}  // namespace felt::pack
