/*
 * Runs the client shell and a session proxy in one process and lets them talk over loopback. A
 * test registers the message schemas, calls guestLogin to open a socket and send a login once
 * connected, then runs frames until a scene or a state appears. The client advances only when
 * frame() is called, while the proxy answers in real time, so results are awaited with runUntil
 * and not checked straight after a call. The last test needs no connection and only fills the
 * address book.
 */
#include "app/session_stack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/my_app.h"
#include "app/shell.h"
#include "devserver/session_proxy.h"
#include "net/proto_folder.h"
#include "session/net_tables.h"
#include "session/stand_in_modules.h"
#include "support/temp_dir.h"
#include "ui/common_popup.h"
#include "ui/layouts.h"

namespace felt {
namespace {

// Ends with a slash because callers append folder names such as "proto" directly.
std::string repoRoot() {
  return std::filesystem::path(FELT_SOURCE_DIR).string() + "/";
}

// The client shell on a manual clock against the dev server's session side on
// loopback. The test plays the login module's part through the shell's own
// services: schemas, socket client, handlers, connect and login.
struct SessionStackFixture : ::testing::Test {
  test::TempDir writable;
  std::ostringstream console;
  // Members are destroyed in reverse order: the app goes before the shell it refers to, and the
  // shell before the proxy and the console stream it writes to.
  devserver::SessionProxy proxy{devserver::SessionProxy::Options{}};
  std::unique_ptr<Shell> shell;
  std::unique_ptr<MyApp> app;

  void SetUp() override {
    std::string error;
    // Port 0 lets the system pick a free port, so parallel runs do not collide; tests ask
    // proxy.port() for the real one.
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
    shell->updates->modules = standInModules(shell->director);
    app = std::make_unique<MyApp>(*shell, [] { return Scene::create("CCLoginScene"); });
    app->run();
    frame();
  }
  // One frame is a fixed sixtieth of a second on the manual clock, however long it really took,
  // followed by one round of the shell's services.
  void frame() {
    shell->director.step(1.0f / 60);
    shell->pumpServices();
  }
  // Frames until `pred` holds (the peer answers on its own thread, so real
  // time is bounded too).
  bool runUntil(const std::function<bool()>& pred) {
    // The predicate is tested after a frame, so at least one frame runs even if it already held.
    // The limit is ten real seconds; the short sleep leaves the peer's thread time to answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      frame();
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool runUntilScene(const std::string& className) {
    return runUntil([&] {
      // The running scene may be null, so it is tested before its class name is read.
      Scene* s = shell->director.getRunningScene();
      return s && s->getClassName() == className;
    });
  }
  // What the login module does: a socket client of its own, the handlers,
  // the connect and a guest login once connected.
  std::shared_ptr<CCGameSocket> guestLogin(std::uint16_t port) {
    SessionStack& session = shell->session;
    // The address must be set before the connect below, which is given no address of its own. The
    // port is held as text.
    shell->gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(port)};
    std::shared_ptr<CCGameSocket> socket = session.createGameSocket();
    session.net.registerAllMsgListener();
    // The callback runs in a later frame, after this method has returned, so it captures the
    // session, which lives in the shell, and no local of this method.
    session.manager.connectGameSocket(Value(""), [&session] {
      session.services.gt.loginType = LOGINTYPE::Guest;
      Value body = session.manager.getLoginMessageBody();
      body.set("Origin", LOGINTYPE::Guest);
      EXPECT_TRUE(session.manager.sendMobileLogin(body));
    });
    return socket;
  }
};

TEST_F(SessionStackFixture, GuestLogsInIsKickedOutAndLogsInAgainOnANewSocket) {
  ASSERT_TRUE(registerProtoFolder(shell->session.codec, shell->files, "proto/", shell->log));
  std::shared_ptr<CCGameSocket> first = guestLogin(proxy.port());
  ASSERT_TRUE(runUntilScene("CCMainScene"));
  // Awaited on its own: reaching the main scene does not by itself mean the gold total has
  // arrived.
  ASSERT_TRUE(runUntil([&] { return shell->gt.totalGold == 5000; }));
  EXPECT_EQ(shell->gt.userInfo.get("UserID").asInteger(), 10001);

  proxy.kickOut(1);
  ASSERT_TRUE(runUntilScene("CCLoginScene"));
  // The test still holds the first socket, so its state can be read after the session has dropped
  // it.
  EXPECT_FALSE(first->isConnectSucc);
  EXPECT_EQ(first->scheduleHandler, 0u) << "the old client no longer ticks";

  // A module registering its schemas again at the next login is harmless.
  ASSERT_TRUE(registerProtoFolder(shell->session.codec, shell->files, "proto/", shell->log));
  std::shared_ptr<CCGameSocket> second = guestLogin(proxy.port());
  // Compared while the first socket is still held. Had it been released before, the new one could
  // have been given the same address and the check would say nothing.
  ASSERT_NE(first, second);
  first.reset();
  ASSERT_TRUE(runUntilScene("CCMainScene"));
  // The proxy counts over its whole life, so the first login is included.
  EXPECT_EQ(proxy.loginsAccepted(), 2u);
  EXPECT_TRUE(runUntil([&] { return second->isStartGame; }));
}

TEST_F(SessionStackFixture, RefusedConnectShowsTheSmallConnectPopup) {
  ASSERT_TRUE(registerProtoFolder(shell->session.codec, shell->files, "proto/", shell->log));
  // Read before the stop: afterwards nothing listens on this port and a connect to it is refused.
  const std::uint16_t closed = proxy.port();
  proxy.stop();
  std::shared_ptr<CCGameSocket> socket = guestLogin(closed);
  ASSERT_TRUE(runUntil([&] { return CommonPopup::retainCount(shell->ui) == 1; }));
  auto* popup = dynamic_cast<CommonPopup*>(shell->director.getRunningScene()->getChildByName("CommonPopup"));
  ASSERT_NE(popup, nullptr);
  Node::Ptr little = createCSNode(shell->ui, "rcommon/newPopup/popupLittleNew.csb");
  Node::Ptr middle = createCSNode(shell->ui, "rcommon/newPopup/popupMiddleNew.csb");
  ASSERT_TRUE(little && middle);
  // Guards the last check: if both layouts had one size, the panel's size could not tell which was
  // used.
  ASSERT_NE(little->getContentSize(), middle->getContentSize());
  EXPECT_EQ(popup->getPanel()->getContentSize(), little->getContentSize());
}

TEST_F(SessionStackFixture, TheAddressBookFromTheModuleGivesEveryEndpoint) {
  CCPackageDefine& book = shell->session.packageDefine;
  Value record = Value::table();
  Value ips = Value::table();
  Value address = Value::table();
  address.set("ip", "10.0.0.1");
  address.set("port", "30202");
  // The addresses form a list even when there is only one.
  ips.asTable()->append(address);
  record.set("ip", ips);
  record.set("url", "https://backend.example");
  Value list = Value::table();
  // This is the list's only row, so each getter below has to find its value through the fallback
  // row.
  list.set(CCPackageDefine::kFallbackRow, record);
  book.setIpConfigList(list);
  EXPECT_EQ(book.getChannelUrl(), "https://backend.example");
  EXPECT_EQ(book.getBankConfigUrl(), "https://backend.example/adminBackend/v2/channel/config");
  EXPECT_EQ(book.getLoginServerExt().ip, "10.0.0.1");
}

}  // namespace
}  // namespace felt
