// Layout files as a module update delivers them: any text, found through the
// file search paths, builds a node tree or gives an empty result.
#include "engine/layout/layout_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/line_sink.h"
#include "engine/cache/assets.h"
#include "fuzz_support.h"
#include "platform/file_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path dir = felt::fuzz::scratchDir() / "layouts";
  static felt::NullSink log;
  // The shipped resources behind the fuzzed file, so images it names load.
  static felt::FileUtils files = [] {
    felt::fuzz::resetDir(dir);
    felt::FileUtils f(felt::fuzz::sourcePath("res/"), dir.string() + "/");
    f.addSearchPath(dir.string() + "/", true);
    return f;
  }();
  static felt::Assets assets(files, log);

  felt::fuzz::writeFile(dir / "fuzzed.json", std::string_view(reinterpret_cast<const char*>(data), size));
  felt::LayoutReader reader(assets);
  felt::CSLayout layout = reader.load("fuzzed.json");
  felt::fuzz::require(layout.root || !layout.timeline);
  if (layout.timeline) {
    // Played the way scenes play it: from the start, looping, a few frames.
    felt::ActionTimeline& timeline = *layout.timeline;
    timeline.startWithTarget(layout.root.get());
    timeline.gotoFrameAndPlay(0, timeline.getDuration(), true);
    for (float dt : {1 / 60.0f, 0.25f, 1.0f}) timeline.step(dt);
    timeline.gotoFrameAndPause(timeline.getDuration() / 2);
  }
  return 0;
}
