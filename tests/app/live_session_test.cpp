/*
 * Plays a guest login and a refused connection against a session proxy in the same process. The
 * test steps the client's frames by hand while the proxy answers on its own thread, so waits are
 * loops of frames and short sleeps under a ten second deadline. SetUp starts the proxy first, then
 * the shell and the app; each session test then starts its LiveSession on top of them.
 */
#include "app/live_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/my_app.h"
#include "devserver/session_proxy.h"
#include "support/temp_dir.h"
#include "ui/common_popup.h"

namespace felt {
namespace {

std::string repoRoot() {
  return std::filesystem::path(FELT_SOURCE_DIR).string() + "/";
}

// The client shell on a manual clock against the dev server's session side
// on loopback: real frames, real codec, real sockets.
struct LiveSessionFixture : ::testing::Test {
  // Members are destroyed in reverse order: the app before the shell it refers to, and the shell
  // before the console stream and directory it was given.
  test::TempDir writable;
  std::ostringstream console;
  devserver::SessionProxy proxy{devserver::SessionProxy::Options{}};
  std::unique_ptr<Shell> shell;
  std::unique_ptr<MyApp> app;

  void SetUp() override {
    std::string error;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; proxyAddress reads
    // the real one afterwards.
    ASSERT_TRUE(proxy.start(repoRoot() + "proto", 0, &error)) << error;
    ShellConfig config;
    config.resourceRoot = repoRoot();
    config.writablePath = writable.dir();
    config.manualClock = true;
    config.console = &console;
    // Every back-end call of the session stays on this machine.
    config.settings = Value::table();
    config.settings.set("geolocationServiceBase", "http://127.0.0.1:9");
    shell = std::make_unique<Shell>(config);
    app = std::make_unique<MyApp>(*shell, [] { return Scene::create("FirstScene"); });
    app->run();
    // The scene asked for by run appears on the next frame, so this one puts FirstScene in place
    // before a session starts.
    frame();
  }
  void frame() {
    shell->director.step(1.0f / 60);
    shell->pumpServices();
  }
  // Frames until the running scene has `className` (the peer answers on its
  // own thread, so real time is bounded too).
  bool runUntilScene(const std::string& className) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      frame();
      Scene* s = shell->director.getRunningScene();
      if (s && s->getClassName() == className) return true;
      // Gives the proxy's thread time to answer. Each frame adds 1/60 s of client time, so without
      // the pause client timers would race far ahead of the real exchange.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  AddressRecord proxyAddress() const { return {"127.0.0.1", std::to_string(proxy.port())}; }
};

TEST_F(LiveSessionFixture, GuestLoginReachesTheLobbyWithTheBalance) {
  LiveSession session(*shell, proxyAddress(), *StandInLogin::parse("guest"));
  session.start();
  ASSERT_TRUE(runUntilScene("CCMainScene"));
  EXPECT_EQ(session.connected(), true);
  // The lobby may be showing before the balance arrives, so the balance gets its own wait. The
  // loop ends at the first non-zero value, and the check below demands 5000.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shell->gt.totalGold == 0 && std::chrono::steady_clock::now() < deadline) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(shell->gt.totalGold, 5000);
  EXPECT_EQ(shell->gt.userInfo.get("UserID").asInteger(), 10001);
}

TEST_F(LiveSessionFixture, RefusedConnectShowsTheConnectPopup) {
  // Taken while the proxy still has its port; once it stops, nothing listens there and the connect
  // is refused.
  const AddressRecord closed = proxyAddress();
  proxy.stop();
  LiveSession session(*shell, closed, *StandInLogin::parse("guest"));
  session.start();
  ASSERT_TRUE(runUntilScene("CCLoginScene"));
  frame();
  EXPECT_EQ(session.connected(), false);
  EXPECT_EQ(CommonPopup::retainCount(shell->ui), 1);
}

// The bad texts lack, in turn, everything, the colon, the host and the port.
TEST(ProxyAddress, ParsesHostAndPort) {
  EXPECT_EQ(parseProxyAddress("127.0.0.1:4000"), (AddressRecord{"127.0.0.1", "4000"}));
  for (const char* bad : {"", "host", ":80", "host:"}) EXPECT_FALSE(parseProxyAddress(bad)) << bad;
}

}  // namespace
}  // namespace felt
