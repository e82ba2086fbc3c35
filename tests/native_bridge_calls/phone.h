/*
 * Supplies the fixture that the native bridge tests share: a complete set of app services around a
 * scripted host. Tests change the grant table or the scripted answers, call the code under test,
 * and use frame() to move callbacks and timers forward. What happened can then be read from the
 * host's call record, the kept log lines and the toast list.
 */
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_sink.h"
#include "core/global_state.h"
#include "engine/director.h"
#include "native/identity.h"
#include "native/permissions.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "platform/user_default.h"
#include "support/temp_dir.h"
#include "util/random.h"

namespace felt::test {

inline std::string activity(const std::string& method) {
  return std::string(host::kActivity) + "." + method;
}
inline std::string sdk(const std::string& method) {
  return std::string(host::kSdk) + "." + method;
}

class KeptLines final : public LineSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  // Matches any part of a line, so tests need not know the full wording of a log message.
  bool contains(std::string_view part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;
};

// A phone (or another platform) whose host answers like the app's own:
// permissions from a grant table, requests keep their callbacks for the
// test to answer, and toasts land in a list.
struct Phone {
  explicit Phone(TargetPlatform platform = TargetPlatform::Android, Size win = {1334, 750})
      : gt(win, platform, &director.getScheduler()) {
    gt.clientVersion = "1.1.2";
    // The table is read at each call, so a test may grant a permission after construction.
    // operator[] adds a missing name as false, which makes an unlisted permission a refused one.
    // The lambda holds this, so a Phone must stay where it was built.
    host.answer(activity("checkPermission"), [this](const std::vector<NativeArg>& args) {
      return NativeResult{true, Value(granted[args.at(0).asText()])};
    });
    for (const char* method :
         {"requestCameraPermission", "requestReadStoragePermission", "requestWriteStoragePermission",
          "requestLocationPermission", "requestLocationPermissionEx"}) {
      host.answer(sdk(method), NativeResult{true, {}});
    }
  }

  // Delivers the host's callback texts, as the next frame does.
  void frame(float dt = 1.0f / 60) {
    // Callback texts are delivered before the scheduler advances, so what a callback sets up is in
    // place when this frame's timers run.
    host.pump();
    director.step(dt);
  }
  std::size_t asked(const std::string& classMethod) const { return host.callsTo(classMethod).size(); }

  TempDir dir;
  FileUtils files{dir.dir(), dir.dir()};
  KeptLines log;
  UserDefault store{files, log};
  ManualClock clock;
  // Has to stay above gt, whose initializer takes the director's scheduler.
  Director director{clock};
  Random random{3};
  ScriptedHost host;
  GlobalState gt;
  std::map<std::string, bool> granted;
  std::vector<std::string> toasts;
  Identity identity{gt, host, store, log, clock, random};
  Permissions permissions{gt, host, director.getScheduler(), log};

  std::function<void(const std::string&)> toast() {
    return [this](const std::string& t) { toasts.push_back(t); };
  }
  // The prefix shows in a toast that the text went through the tip lookup and was not passed on
  // raw.
  static std::string tip(std::string_view name) { return "tip:" + std::string(name); }
};

}  // namespace felt::test
