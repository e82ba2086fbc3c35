#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "net/proto_codec.h"
#include "net/proto_folder.h"
#include "platform/file_utils.h"

namespace felt::test {

struct CollectedLines final : LineSink {
  std::vector<std::string> lines;
  void line(std::string_view text) override { lines.emplace_back(text); }
  bool any(std::string_view part) const {
    for (const std::string& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

// The repository's own schema folder, the one the app ships as resources.
inline std::string repoRoot() {
  return std::filesystem::path(FELT_SOURCE_DIR).string() + "/";
}

// A codec holding the shipped schemas, loaded the way the app loads them.
struct ShippedCodec {
  CollectedLines log;
  ProtoCodec codec{log};
  bool loaded = false;

  ShippedCodec() {
    FileUtils files(repoRoot(), std::filesystem::temp_directory_path().string() + "/");
    loaded = registerProtoFolder(codec, files, "proto/", log);
  }
};

}  // namespace felt::test
