/*
 * Runs login, server pushes, room entry and reconnection over a loopback socket against the dev
 * server's proxy, then checks global state, the saved login and the recorded UI calls. Each test
 * builds its own FlowRig, which starts the proxy, points the client at it and watches the events
 * to be counted. Answers arrive from outside the frame loop, so a test sends a request and then
 * uses runUntil, which steps frames without moving the clock. Behaviour that depends on timers
 * needs advance instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/global_state.h"
#include "core/saved_login.h"
#include "devserver/session_proxy.h"
#include "session/session_rig.h"

namespace felt {
namespace {

using test::SessionRig;

std::string protoFolder() {
  return (std::filesystem::path(FELT_SOURCE_DIR) / "proto").string();
}

// The client stack against the dev server's proxy side of the session.
struct FlowRig : SessionRig {
  explicit FlowRig(devserver::SessionProxy::Options options = {}) : proxy(std::move(options)) {
    std::string error;
    // ASSERT_TRUE cannot be used in a constructor, so the result is kept and each test asserts
    // `started` first.
    started = proxy.start(protoFolder(), 0, &error);
    // The port is read after start because 0 was asked for. This replaces the address of the rig's
    // own peer, which the base constructor put here.
    gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(proxy.port())};
    // Counting starts at watch, and seen() gives 0 for a name that is not watched, so an event
    // missing from this list would look as if it never came.
    for (const char* e : {"UI_GetBalanceAck", "ShowActivity", "UI_SignInRedPot", "SocketClosed",
                          "UI_PushGoldChange", "UI_PushSysMsg", "UI_PushSysMain", "UI_TransWebMsg"}) {
      watch(e);
    }
  }
  // Runs before the SessionRig destructor, so the proxy stops while the client socket still
  // exists.
  ~FlowRig() { proxy.stop(); }

  // Looks through the whole history of shown modules, so it stays true once the lobby has appeared
  // and cannot detect a second entry.
  bool inLobby() const {
    return std::count(shownModules.begin(), shownModules.end(), std::string(kMainSceneModule)) > 0;
  }
  void connectAndRegister() {
    manager->connectGameSocket(Value("connecting"), {}, {}, "flow");
    net->registerAllMsgListener();
  }
  // A general login of `type` through to the lobby.
  bool loginToLobby(int type) {
    gt.loginType = type;
    connectAndRegister();
    manager->sendMobileLogin(manager->getLoginMessageBody());
    return runUntil([this] { return inLobby(); });
  }

  devserver::SessionProxy proxy;
  bool started = false;
};

TEST(SessionFlow, GuestLoginReachesTheLobbyWithBalanceCountsAndSignIn) {
  FlowRig rig;
  ASSERT_TRUE(rig.started);
  rig.gt.loginType = LOGINTYPE::Guest;
  rig.connectAndRegister();
  // No frame has run yet, so this expects the connection to be made by the time connectGameSocket
  // returns.
  ASSERT_TRUE(rig.socket->isConnectSucc);
  rig.manager->sendMobileLogin(rig.manager->getLoginMessageBody());

  ASSERT_TRUE(rig.runUntil([&] { return rig.inLobby() && rig.seen("UI_SignInRedPot") == 1; }));
  EXPECT_TRUE(rig.runUntil([&] { return rig.gt.treasureGameCount == 1; }));
  EXPECT_EQ(rig.gt.userInfo.get("UserID").asInteger(), 10001);
  EXPECT_EQ(rig.gt.totalGold, 5000);
  EXPECT_EQ(rig.seen("UI_GetBalanceAck"), 1u);
  EXPECT_EQ(rig.seen("ShowActivity"), 1u);
  EXPECT_EQ(rig.gt.pokerGameCount + rig.gt.rummyGameCount + rig.gt.threeCardGameCount +
                rig.gt.rummyPoolGameCount + rig.gt.dealeRummyGameCount,
            5);
  EXPECT_TRUE(rig.called("doAppsFlyerTrackEvent:FirstLogin_10049:userLogin:1"));
  EXPECT_TRUE(rig.socket->isStartGame);
  // "fb-key" is what the rig's getFacebookKey hook returns, so finding it in a line means the key
  // was logged.
  EXPECT_FALSE(rig.log.contains("fb-key")) << "the app secret reached the log";

  // Heartbeats are answered, so four seconds on nothing has broken.
  rig.advance(4.5);
  // advance ran its 270 frames without waiting for the proxy, so a late answer is collected here
  // while the clock stands still.
  EXPECT_TRUE(rig.runUntil([&] { return rig.socket->getLastReplayInterval().has_value(); }));
  EXPECT_EQ(rig.seen("SocketClosed"), 0u);
}

TEST(SessionFlow, PhoneLoginUpdatesModulesThenLogsInWithTheIssuedToken) {
  FlowRig rig;
  ASSERT_TRUE(rig.started);
  rig.connectAndRegister();
  Value body = rig.manager->getMoblieLoginMessageBody();
  body.set("modileNum", "9000000001");
  body.set("smsCode", "1234");
  rig.manager->sendReqMoblieLogin(body);
  ASSERT_TRUE(rig.runUntil([&] { return !rig.updateDone.empty(); }));
  // A new SavedLogin over the same store reads what was written there, not what the manager
  // remembers.
  const std::string token = SavedLogin(rig.store, rig.log).getClientToken();
  EXPECT_EQ(token.rfind("tok-10001-", 0), 0u);

  // The rig's runModuleUpdate only stores its callback, so the login pauses after the token is
  // saved and goes on when the test calls it.
  rig.updateDone[0]();
  ASSERT_TRUE(rig.runUntil([&] { return rig.inLobby(); }));
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), LOGINTYPE::Mobile);
  EXPECT_EQ(rig.manager->getLoginMsgTab().get("Token").asText(), token);
  for (const std::string& line : rig.log.lines) {
    EXPECT_EQ(line.find(token), std::string::npos) << "token in the log: " << line;
    // Searched for as a JSON field, since a bare 1234 could turn up in an unrelated number.
    EXPECT_EQ(line.find("\"smsCode\":\"1234\""), std::string::npos) << line;
  }
}

TEST(SessionFlow, WrongSmsCodeIsRefusedWithoutAReconnection) {
  FlowRig rig;
  ASSERT_TRUE(rig.started);
  rig.connectAndRegister();
  Value body = rig.manager->getMoblieLoginMessageBody();
  body.set("smsCode", "0000");
  rig.manager->sendReqMoblieLogin(body);
  ASSERT_TRUE(rig.runUntil([&] { return rig.called("Messageage:Verification code error!"); }));
  EXPECT_FALSE(rig.socket->isConnectSucc);
  // Gives a delayed reconnection time to fire; the restart test below needs only 0.6 s for one.
  rig.advance(1);
  EXPECT_EQ(rig.seen("SocketClosed"), 0u);
  EXPECT_EQ(rig.proxy.loginsAccepted(), 0u);
}

TEST(SessionFlow, PushesOnCommandReachStateAndUi) {
  FlowRig rig;
  ASSERT_TRUE(rig.started);
  ASSERT_TRUE(rig.loginToLobby(LOGINTYPE::Guest));

  rig.proxy.pushGoldChange(7000);
  rig.proxy.pushMarquee("{\"MSG\":\"jackpot\"}");
  rig.proxy.pushMaintenance("tonight");
  rig.proxy.pushTransWeb("{\"dataType\":1,\"data\":{\"starTime\":1,\"endTime\":2,\"config\":[5,5]}}");
  // This push was sent last, so its event serves as the sign that the three before it have been
  // handled.
  ASSERT_TRUE(rig.runUntil([&] { return rig.seen("UI_TransWebMsg") == 1; }));
  EXPECT_EQ(rig.gt.userInfo.get("GoldCoin").asInteger(), 7000);
  EXPECT_EQ(rig.gt.pmdMsg, "jackpot");
  EXPECT_EQ(rig.seen("UI_PushSysMain"), 1u);
  // The two configured values are padded with zeros to six entries.
  EXPECT_EQ(rig.gt.shopActiveAddList, (std::vector<Value>{5, 5, 0, 0, 0, 0}));

  rig.proxy.kickOut(1);
  ASSERT_TRUE(rig.runUntil([&] { return rig.called("showLoginScene"); }));
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), 0);
}

TEST(SessionFlow, EnteringARoomBuildsThePlayScene) {
  FlowRig rig;
  ASSERT_TRUE(rig.started);
  ASSERT_TRUE(rig.loginToLobby(LOGINTYPE::Guest));
  rig.net->sendReqEnterGame(test::msg({{"UserID", 10001}, {"GameID", 1004}, {"ProductID", 3}}));
  ASSERT_TRUE(rig.runUntil([&] {
    Scene* s = rig.director.getRunningScene();
    return s && s->getClassName() == "PlaySceneBase";
  }));
  // The lobby is already in the history, so the play scene module has to be the latest entry.
  EXPECT_EQ(rig.shownModules.back(), kCreatePlaySceneModule);
}

TEST(SessionFlow, ServerRestartReconnectsAndLogsInAgain) {
  FlowRig rig;
  ASSERT_TRUE(rig.started);
  ASSERT_TRUE(rig.loginToLobby(LOGINTYPE::FaceBook));
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), LOGINTYPE::FaceBook);

  // Only the connections are dropped; the proxy is not stopped, so the client can reach it again
  // on the same port.
  rig.proxy.peer().closeConnections();
  ASSERT_TRUE(rig.runUntil([&] { return rig.seen("SocketClosed") == 1; }));
  EXPECT_EQ(rig.manager->controller().scheduleReqTime, 0);
  // runUntil never moves the clock, so the delay before reconnecting has to be passed here, in 36
  // frames.
  rig.advance(0.6);
  // inLobby() is still true from the first login, so the second is recognised by the proxy's count
  // going from 1 to 2.
  ASSERT_TRUE(rig.runUntil([&] { return rig.proxy.loginsAccepted() == 2; }));
  EXPECT_TRUE(rig.runUntil([&] { return rig.manager->controller().scheduleReqTime != 0; }));
  EXPECT_TRUE(rig.socket->isStartGame);
}

}  // namespace
}  // namespace felt
