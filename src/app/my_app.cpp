#include "app/my_app.h"

#include "platform/host_classes.h"

namespace felt {

namespace {

constexpr int kLifecyclePriority = 1;

}  // namespace

MyApp::MyApp(Shell& shell, SceneFactory firstScene) : shell_(shell), firstScene_(std::move(firstScene)) {
  shell_.random.setRandomSeed(shell_.clock());

  const std::string writable = shell_.files.getWritablePath();
  for (const char* suffix : kSearchPathSuffixes) shell_.files.addSearchPath(writable + suffix);
  for (const char* suffix : kSearchPathSuffixes) {
    if (*suffix) shell_.files.addSearchPath(suffix);
  }

  // A second construction must not leave two relays behind.
  using Kind = HostNotifications::Kind;
  shell_.notifications.removeListeners(Kind::EnterBackground);
  shell_.notifications.removeListeners(Kind::EnterForeground);
  shell_.notifications.addListener(Kind::EnterBackground, kLifecyclePriority,
                                   [this] { onEnterBackground(); });
  shell_.notifications.addListener(Kind::EnterForeground, kLifecyclePriority,
                                   [this] { onEnterForeground(); });

  GlobalState& gt = shell_.gt;
  shell_.soundEngine = std::make_unique<Sound>(
      *shell_.audio, shell_.userDefault, shell_.vibrator,
      [&gt] { return gt.extra.get("GameID").asInteger(0); }, [&gt] { return gt.isAndroidPlatform(); });

  if (gt.isAndroidPlatform()) shell_.host().callStaticMethod(host::kActivity, "setKeepScreenOn", {true});
}

void MyApp::run() {
  shell_.director.replaceScene(firstScene_());
}

void MyApp::onEnterBackground() {
  shell_.bus.dispatchEvent(Value("onEnterBackground"), Value::table());
}

void MyApp::onEnterForeground() {
  shell_.bus.dispatchEvent(Value("onEnterForeground"), Value::table());
}

}  // namespace felt
