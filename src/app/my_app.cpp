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
  // Last, the package root itself, for names given from it ("res/login/logo.jpg",
  // "proto/"); everything above still shadows it.
  shell_.files.addSearchPath(shell_.files.getResourceRoot());

  // A second construction must not leave two relays behind.
  using Kind = HostNotifications::Kind;
  shell_.notifications.removeListeners(Kind::EnterBackground);
  shell_.notifications.removeListeners(Kind::EnterForeground);
  shell_.notifications.addListener(Kind::EnterBackground, kLifecyclePriority,
                                   [this] { onEnterBackground(); });
  shell_.notifications.addListener(Kind::EnterForeground, kLifecyclePriority,
                                   [this] { onEnterForeground(); });

  // The sound service belongs to the shell, which the UI kit holds from the
  // start; here the screen is kept on.
  if (shell_.gt.isAndroidPlatform())
    shell_.host().callStaticMethod(host::kActivity, "setKeepScreenOn", {true});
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
