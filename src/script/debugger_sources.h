#pragma once

// Between the chunk names Lua knows ("@login/scene.lua", found through the
// file search paths: the writable dir's module folders, --modules-dir) and
// the file paths an editor sends (absolute, as on disk).

#include <string>
#include <unordered_map>

namespace felt {
class FileUtils;
}

namespace felt::script {

class DebugSources {
 public:
  explicit DebugSources(const FileUtils& files) : files_(files) {}

  // The file of a chunk; "" for a chunk that came from no file.
  const std::string& pathOf(const char* chunkName);
  // A client's path in the form pathOf gives.
  static std::string normal(const std::string& path);
  // The chunk's short name for the client ("login/scene.lua").
  static std::string shortName(const char* chunkName);

 private:
  const FileUtils& files_;
  std::unordered_map<std::string, std::string> paths_;
};

}  // namespace felt::script
