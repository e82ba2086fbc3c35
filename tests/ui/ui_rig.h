#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/trace.h"
#include "core/global_state.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "platform/audio_engine.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "support/recording_sink.h"
#include "platform/user_default.h"
#include "platform/vibrator.h"
#include "support/temp_dir.h"
#include "ui/ui_context.h"
#include "util/sound.h"

namespace felt::test {

// The shell's own resources, next to this source tree.
inline std::string shippedResources() {
  return (std::filesystem::path(FELT_SOURCE_DIR) / "res").string() + "/";
}

// A real director on a manual clock with a running scene, the shipped
// layouts and images, a silent audio engine and a recording log: everything
// a kit view needs, as the shell wires it.
struct UiRig {
  explicit UiRig(const std::string& sceneClass = "CCMainScene") { replaceScene(sceneClass); }

  void replaceScene(const std::string& sceneClass) {
    director.replaceScene(Scene::create(sceneClass));
    director.step(0);
  }
  Scene& scene() { return *director.getRunningScene(); }

  // Whole frames at 60 per second until `seconds` have passed.
  void run(double seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) director.step(1.0f / 60);
  }

  void tap(Vec2 at) {
    director.getTouchDispatcher().touchBegan(at.x, at.y);
    director.getTouchDispatcher().touchEnded(at.x, at.y);
  }
  void tapNode(const Node& node) {
    const Size s = node.getContentSize();
    tap(node.convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
  }

  // Click sounds played since the last call.
  std::size_t takeSounds() {
    std::size_t n = audio->playingCount();
    audio->stopAll();
    return n;
  }

  TempDir writable;
  FileUtils files{shippedResources(), writable.dir()};
  RecordingSink log;
  Assets assets{files, log};
  ManualClock clock;
  Director director{clock};
  UserDefault store{files, log};
  std::unique_ptr<AudioEngine> audio = AudioEngine::createSilent(files, log);
  DesktopVibrator vibrator;
  Sound sound{*audio, store, vibrator, [] { return std::int64_t{0}; }, [] { return false; }};
  GlobalState gt{director.getWinSize(), TargetPlatform::Linux, &director.getScheduler()};
  Trace trace;
  UiContext ui{director, gt, assets, sound, log, trace};
};

}  // namespace felt::test
