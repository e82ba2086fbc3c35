#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "support/temp_dir.h"

namespace felt::test {

// Keeps every diagnostic line so tests can check what was reported.
class CollectSink final : public LineSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

inline std::string shippedResources() {
  return (std::filesystem::path(FELT_SOURCE_DIR) / "res").string() + "/";
}

// The shell's own resources behind real file utilities, a director on a
// manual clock and a running scene of the design size.
struct WidgetsFixture {
  TempDir dir;
  FileUtils files{shippedResources(), dir.dir()};
  CollectSink log;
  Assets assets{files, log};
  ManualClock clock;
  Director director{clock};
  Scene::Ptr scene = Scene::create("TestScene");

  WidgetsFixture() {
    director.runWithScene(scene);
    director.step(0);
  }
  TouchDispatcher& touches() { return director.getTouchDispatcher(); }
};

}  // namespace felt::test
