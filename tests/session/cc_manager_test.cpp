/*
 * Drives the session manager through login bodies, repeated logins, failed connections and a lost
 * connection. A SessionRig supplies the peer, the clock and the stored settings, and records hook
 * calls, popups and watched events, which the tests then compare, often by position. What a login
 * or a failure does depends on shared state: the saved login message and token, the saved server
 * address, and the address and change counter in the global state. Tests set that state before
 * they connect or fail, since the manager acts on it at that moment.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/global_state.h"
#include "core/saved_login.h"
#include "session/session_rig.h"
#include "support/silent_listener.h"

namespace felt {
namespace {

using test::msg;
using test::SessionRig;

TEST(LoginBodies, CarryTheDeviceIdentityAndAreNewTablesEachTime) {
  SessionRig rig;
  Value general = rig.manager->getLoginMessageBody();
  // Two bodies built from the same state must still compare unequal, as each is a table of its
  // own. A caller can then fill in fields without changing the next body.
  EXPECT_NE(general, rig.manager->getLoginMessageBody());
  struct Field {
    const char* key;
    Value value;
  } fields[] = {{"Origin", 1},        {"ClientMark", "imei-1"},        {"platformType", 1},
                {"platform", 0},      {"regChannel", 10049},           {"version", "1.1.2"},
                {"appVersion", 1000}, {"strAppID", "fb-id"},           {"strSecret", "fb-key"},
                {"AppName", "Felt"},  {"PackageName", "com.felt.app"}, {"Password", ""}};
  for (const Field& f : fields) EXPECT_EQ(general.get(f.key), f.value) << f.key;

  Value phone = rig.manager->getMoblieLoginMessageBody();
  // The phone body spells this key with a small c, unlike ClientMark in the general body.
  EXPECT_EQ(phone.get("clientMark").asText(), "imei-1");
  EXPECT_EQ(phone.get("AppName").asText(), "Felt");
  EXPECT_EQ(phone.get("RecommendedUID").asInteger(), 0);

  Value withdraw = rig.manager->getWithDrawMessageBody();
  EXPECT_EQ(withdraw.get("BankCode").asText(), "paytm.wallet.payout");
  EXPECT_EQ(withdraw.get("PmId").asText(), "paytm.wallet.payout");
  EXPECT_EQ(withdraw.get("Currency").asText(), "IDR");
  EXPECT_EQ(withdraw.get("CreditCvv").asText(), "");
  // Pins the number of fields, so adding or dropping one has to be matched here.
  EXPECT_EQ(withdraw.asTable()->size(), 25u);
}

// Guards the bodies and the schemas against drifting apart: each body must encode as it is built,
// before a caller fills in anything.
TEST(LoginBodies, EncodeUnderTheirRequestSchemas) {
  SessionRig rig;
  EXPECT_TRUE(rig.codec.encode("Client2ProxyReqLogin", rig.manager->getLoginMessageBody()));
  EXPECT_TRUE(rig.codec.encode("Client2ProxyReqMoblieLogin", rig.manager->getMoblieLoginMessageBody()));
  EXPECT_TRUE(rig.codec.encode("Client2ProxyReqWithDraw", rig.manager->getWithDrawMessageBody()));
}

// The saved message holds the token "first" and the store holds "renewed". A mobile login must
// take its token from the store, while the other types send the saved message itself.
TEST(ReLogin, MobileResendsByTokenWithTheLatestTokenOthersResendTheBodyUnchanged) {
  struct Case {
    std::int64_t lastType;
    const char* request;
  } cases[] = {{LOGINTYPE::Mobile, "Client2ProxyReqTokenLogin"},
               {LOGINTYPE::FaceBook, "Client2ProxyReqLogin"},
               {LOGINTYPE::None, "Client2ProxyReqLogin"}};
  for (const Case& c : cases) {
    SessionRig rig;
    rig.connect();
    Value body = msg({{"Token", "first"}, {"UserID", 12}, {"Origin", 4}});
    rig.manager->saveLoginData(body);
    // SavedLogin works on the rig's store, so what this temporary object writes is there for the
    // manager to read.
    SavedLogin(rig.store, rig.log).saveLastLoginType(c.lastType);
    SavedLogin(rig.store, rig.log).saveClientToken("renewed");
    rig.manager->reLogin();
    ASSERT_TRUE(rig.waitForFrames(c.request, 1)) << c.lastType;
    Value sent = rig.received(c.request).at(0);
    if (c.lastType == LOGINTYPE::Mobile) {
      EXPECT_EQ(sent.get("Token").asText(), "renewed");
    } else {
      EXPECT_EQ(sent.get("UserID").asInteger(), 12);
      // The renewed token must not leak into the saved message.
      EXPECT_EQ(body.get("Token").asText(), "first");
    }
    EXPECT_TRUE(rig.called("showLoadingTips:" + tipText(TipInfo_En(), "ReturningGame")));
  }
}

TEST(ReLogin, WithoutASavedMessageSendsNothingAndShowsNoTip) {
  SessionRig rig;
  rig.connect();
  rig.manager->reLogin();
  // With no recorded calls at all, the loading tip is ruled out as well.
  EXPECT_TRUE(rig.calls.empty());
}

// A connection attempt that is always refused: the peer stops listening.
struct RefusedRig : SessionRig {
  RefusedRig() {
    peer.refuse();
    Value book = Value::table();
    // The key is "c" and the channel id 10049. The list's only entry is the peer's own refused
    // address, so a change of address leads to another refusal.
    book.set("c10049",
             msg({{"ip", Value::list({msg({{"ip", "127.0.0.1"}, {"port", gt.LoginServer->port}})})}}));
    packageDefine->setIpConfigList(book);
    watch("UI_ChangeIpMsg");
  }
  // Makes the attempts one after another. The tests look at the results without running the loop,
  // so each refusal must have been handled by the time the call returns.
  void fail(int times) {
    for (int i = 0; i < times; ++i) {
      manager->connectGameSocket(
          Value("connecting"), [this] { calls.push_back("success"); },
          [this] { calls.push_back("failFunc"); }, "test");
    }
  }
};

// The order is tip, report, popup, removal of the tip, then the caller's failure callback, which
// therefore runs when the screen is already cleared of the tip.
TEST(ConnectGameSocket, AFailureShowsThePopupReportsAndRemovesTheTipInOrder) {
  RefusedRig rig;
  rig.fail(1);
  const std::size_t tip = rig.indexOf("showLoadingTips:connecting");
  // Stops here if the tip was never shown, since the comparisons below start from its position.
  ASSERT_LT(tip, rig.calls.size());
  ASSERT_EQ(rig.popups.size(), 1u);
  const std::string report =
      "sendClicksData:-1:0:CCGameSocket network error:" + rig.socket->getNetworkErrorEx();
  EXPECT_LT(tip, rig.indexOf(report));
  EXPECT_LT(rig.indexOf(report), rig.indexOf("showCommonPopup:" + rig.socket->getNetworkError()));
  EXPECT_LT(rig.indexOf("showCommonPopup:" + rig.socket->getNetworkError()),
            rig.indexOf("removeLoadingTips"));
  EXPECT_LT(rig.indexOf("removeLoadingTips"), rig.indexOf("failFunc"));
  EXPECT_EQ(rig.popups[0].fontSize, 32);
  EXPECT_EQ(rig.popups[0].middleButtonText, "");
  EXPECT_EQ(rig.popups[0].maskOpacity, 160);
  EXPECT_FALSE(rig.popups[0].closeOnTouchOutside);
  EXPECT_TRUE(rig.popups[0].smallLayout);
}

TEST(ConnectGameSocket, FixedAddressModeNeverChangesTheAddress) {
  RefusedRig rig;
  rig.gt.useFixIp = true;
  // A copy, so that it keeps the old address whatever the failures do to the global one.
  const AddressRecord before = *rig.gt.LoginServer;
  rig.fail(2);
  EXPECT_EQ(*rig.gt.LoginServer, before);
  EXPECT_EQ(rig.gt.changeIpCount, 0);
  EXPECT_EQ(rig.popups.size(), 2u);
  EXPECT_EQ(rig.seen("UI_ChangeIpMsg"), 0u);
}

// The fifth failure still shows its popup but no longer changes the address, so the counter stops
// at 4. A successful login sets the counter back to 0, which allows four more changes.
TEST(ConnectGameSocket, ChangesTheAddressFourTimesBetweenSuccessfulLogins) {
  RefusedRig rig;
  rig.fail(5);
  EXPECT_EQ(rig.gt.changeIpCount, 4);
  EXPECT_EQ(rig.seen("UI_ChangeIpMsg"), 4u);
  EXPECT_EQ(rig.popups.size(), 5u);
}

// The saved address with port 1 differs from the current one, so the first failure switches to it.
// That switch is silent but still counts towards the limit.
TEST(ConnectGameSocket, TriesTheLastGoodAddressFirstWithoutAnEvent) {
  RefusedRig rig;
  const std::string refusedPort = rig.gt.LoginServer->port;
  rig.store.setStringForKey(SaveKeyDef::SAVE_ServerIP, "127.0.0.1");
  rig.store.setStringForKey(SaveKeyDef::SAVE_ServerPort, "1");
  rig.fail(1);
  EXPECT_EQ(rig.gt.LoginServer->port, "1");
  EXPECT_EQ(rig.seen("UI_ChangeIpMsg"), 0u);
  EXPECT_EQ(rig.gt.changeIpCount, 1);
  // Back to where the saved address points: now the channel's list is used.
  rig.store.setStringForKey(SaveKeyDef::SAVE_ServerPort, "1");
  rig.fail(1);
  EXPECT_EQ(rig.gt.LoginServer->port, refusedPort);
  EXPECT_EQ(rig.seen("UI_ChangeIpMsg"), 1u);
}

// The list holds just the address already in use, yet the event is raised and the change counted:
// both follow the pick, not a difference in the address.
TEST(ConnectGameSocket, WithNoSavedAddressTheFirstFailurePicksFromTheList) {
  RefusedRig rig;
  rig.fail(1);
  EXPECT_EQ(rig.seen("UI_ChangeIpMsg"), 1u);
  EXPECT_EQ(rig.gt.changeIpCount, 1);
}

// With nothing to pick from, no event may announce a change that did not happen.
TEST(ConnectGameSocket, AnEmptyAddressBookKeepsTheCurrentAddress) {
  RefusedRig rig;
  rig.packageDefine->setIpConfigList(Value::table());
  const AddressRecord before = *rig.gt.LoginServer;
  rig.fail(1);
  EXPECT_EQ(*rig.gt.LoginServer, before);
  EXPECT_EQ(rig.seen("UI_ChangeIpMsg"), 0u);
}

// The login scene's first connect to a proxy that drops packets: the tip
// stays up while the loop runs, and after the connect limit the popup tells
// the player to retry instead of showing "timeout".
TEST(ConnectGameSocket, ASilentProxyKeepsTheLoopRunningUntilTheLimitThenShowsTheRetryTip) {
  SessionRig rig;
  test::SilentListener silent;
  ASSERT_TRUE(silent.ready());
  rig.gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(silent.port())};
  // Keeps the manager on the silent address, so the timeout is the only thing under test.
  rig.gt.useFixIp = true;
  const auto wallStart = std::chrono::steady_clock::now();
  rig.manager->connectGameSocket(
      Value("connecting"), [&rig] { rig.calls.push_back("success"); },
      [&rig] { rig.calls.push_back("failFunc"); }, "first");
  // Connecting must not block the caller; the attempt goes on while the loop runs.
  EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::milliseconds(500));
  EXPECT_TRUE(rig.called("showLoadingTips:connecting"));
  EXPECT_TRUE(rig.socket->isConnecting());
  // Just short of the 2 second limit: the attempt is still open, so there is no popup yet and the
  // tip stays.
  rig.advance(1.9);
  EXPECT_TRUE(rig.popups.empty());
  EXPECT_FALSE(rig.called("removeLoadingTips"));
  rig.advance(0.2);  // the rig's connect limit is 2 s
  ASSERT_EQ(rig.popups.size(), 1u);
  EXPECT_EQ(rig.popups[0].text, tipText(TipInfo_En(), "ConnectTimeoutRetry"));
  EXPECT_TRUE(rig.called("removeLoadingTips"));
  EXPECT_TRUE(rig.called("failFunc"));
  EXPECT_FALSE(rig.called("success"));
  // The rig's clock has moved 2.1 seconds in less than one real second, so the limit must follow
  // the rig's clock.
  EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(1));
}

TEST(ConnectGameSocket, SuccessKeepsTheLoadingTipForTheLoginAnswer) {
  SessionRig rig;
  rig.net->registerAllMsgListener();
  // The tip is passed as a number here, and connecting must still show a loading tip.
  rig.manager->connectGameSocket(Value(42), [&rig] { rig.calls.push_back("success"); });
  EXPECT_TRUE(rig.called("showLoadingTips:"));
  EXPECT_TRUE(rig.called("success"));
  EXPECT_FALSE(rig.called("removeLoadingTips"));
  EXPECT_TRUE(rig.socket->isConnectSucc);
}

// The login answer starts the time sync, the peer's close stops it, and the saved login request
// then goes out a second time without any call from the test.
TEST(ReconnectionFlow, AConnectionLossLogsInAgainWithTheSavedRequest) {
  SessionRig rig;
  rig.gt.loginType = LOGINTYPE::Guest;
  rig.manager->connectGameSocket(Value(""), {}, {}, "first");
  rig.net->registerAllMsgListener();
  Value body = rig.manager->getLoginMessageBody();
  rig.manager->sendMobileLogin(body);
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqLogin", 1));
  // Watched before the connection is closed, so that the event can't be missed.
  rig.watch("SocketClosed");
  rig.pushAndWait("Client2ProxyAckLogin", msg({{"Ret", 0}, {"userInfo", msg({{"UserID", 7}})}}),
                  "Client2ProxyAckLogin");
  // The sync must be running at this point, or the zero expected after the loss would prove
  // nothing.
  ASSERT_NE(rig.manager->controller().scheduleReqTime, 0);

  rig.peer.closeConnections();
  // The peer closes on its own thread: wait in real time, not a frame count.
  ASSERT_TRUE(rig.runUntil([&rig] { return rig.seen("SocketClosed") > 0; }));
  ASSERT_EQ(rig.seen("SocketClosed"), 1u);
  EXPECT_EQ(rig.manager->controller().scheduleReqTime, 0) << "the time sync stops with the connection";
  rig.advance(0.6);
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqLogin", 2));
  // Index 1 is the repeated request; its device mark shows that it carries the saved body.
  EXPECT_EQ(rig.received("Client2ProxyReqLogin")[1].get("ClientMark").asText(), "imei-1");
  EXPECT_TRUE(rig.called("showLoadingTips:" + tipText(TipInfo_En(), "ReturningGame")));
}

}  // namespace
}  // namespace felt
