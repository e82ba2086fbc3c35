/*
 * Collects the .proto texts of one folder and hands them to the codec in a single batch, so that
 * imports between them can be resolved whatever order the listing gives.
 */
#include "net/proto_folder.h"

#include <fmt/format.h>

#include <vector>

namespace felt {

namespace {

// An empty path stays empty and thus relative; a slash added to it would name the root of the file
// system.
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

bool endsWith(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool registerProtoFolder(ProtoCodec& codec, const FileUtils& files, const std::string& folder,
                         LineSink& log) {
  std::vector<std::string> roots = files.getSearchPaths();
  if (roots.empty()) roots.push_back(files.getResourceRoot());
  for (const std::string& root : roots) {
    const std::string dir = withSlash(withSlash(root) + folder);
    if (!files.isDirectoryExist(dir)) continue;
    std::vector<ProtoSource> sources;
    for (const std::string& name : files.listFiles(dir)) {
      if (!endsWith(name, ".proto")) continue;
      std::optional<std::string> text = files.getStringFromFile(dir + name);
      // The codec has been given nothing yet, so one unreadable file leaves it unchanged.
      if (!text) {
        log.line(fmt::format("proto schema {}{} could not be read", dir, name));
        return false;
      }
      sources.push_back({name, std::move(*text)});
    }
    // Later roots are not tried, even when this folder holds no .proto file.
    return codec.registerProtoSources(sources);
  }
  log.line(fmt::format("proto schemas: no folder {} along the search paths", folder));
  return false;
}

}  // namespace felt
