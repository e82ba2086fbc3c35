/*
 * Plays the server's side of logins, token renewal, room entry and lobby entry, and checks how the
 * controller reacts. A test connects a SessionRig, pushes an answer, waits until it has been
 * handled, and then looks at the recorded calls, the stored login data and the frames the peer
 * received. A phone login takes two rounds, with a module update between them, while a general
 * login takes one; both end in the same session start. Refusals must undo the connection and the
 * loading tip, and change only the stored data that the failed login makes useless.
 */
#include <gtest/gtest.h>

#include "core/global_state.h"
#include "core/saved_login.h"
#include "session/session_rig.h"

namespace felt {
namespace {

using test::msg;
using test::SessionRig;

// The user part of a login answer. The tests compare the id, which the session start sends back in
// its own requests.
Value userInfo(std::int64_t id) {
  return msg({{"UserID", id}, {"NickName", "p"}, {"GoldCoin", 10}});
}

// Everything a session start sends, in order.
const std::vector<std::string> kSessionRequests = {
    "Client2ProxyPushSimulator",   "Client2ProxyReqGetBalance",   "Client2ProxyReqGetGameCount",
    "Client2ProxyReqGetGameCount", "Client2ProxyReqGetGameCount", "Client2ProxyReqGetGameCount",
    "Client2ProxyReqGetGameCount", "Client2ProxyReqGetGameCount", "Client2ProxyReqGetGameCount"};

// Cuts off the frames up to and including the first one with this name, so {a, b, c} after a is
// {b, c}. Both login flows can then be compared with the same list. A name that never came gives
// an empty list, which fails the comparison.
std::vector<std::string> after(const std::vector<std::string>& names, const std::string& first) {
  auto it = std::find(names.begin(), names.end(), first);
  return it == names.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, names.end());
}

// The first answer brings a token, the module update runs, and only its completion sends the token
// login. The second answer starts the session.
TEST(PhoneLoginFlow, UpdatesModulesThenLogsInByTokenAndStartsTheSession) {
  SessionRig rig;
  rig.connect();
  Value body = rig.manager->getMoblieLoginMessageBody();
  body.set("modileNum", "9876543210");
  body.set("smsCode", "1234");
  rig.manager->sendReqMoblieLogin(body);
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqMoblieLogin", 1));
  EXPECT_EQ(rig.received("Client2ProxyReqMoblieLogin")[0].get("modileNum").asText(), "9876543210");

  rig.pushAndWait("Client2ProxyAckMoblieLogin", msg({{"Ret", 0}, {"Token", "tok-1"}, {"FirstTime", true}}),
                  "Client2ProxyAckMoblieLogin");
  EXPECT_TRUE(rig.called("sendClicksData:1000050:1:"));
  // For a phone login the first-time event is tracked at this answer, before the session exists.
  EXPECT_TRUE(rig.called("doAppsFlyerTrackEvent:FirstLogin_10049:userLogin:1"));
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getClientToken(), "tok-1");
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), 0)
      << "the token login's answer saves the type";
  // Also ensures that the rig holds a completion callback to run below.
  ASSERT_TRUE(rig.called("runModuleUpdate:main,hall"));

  // The test decides when the update ends by running the callback itself.
  rig.updateDone.at(0)();
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqTokenLogin", 1));
  EXPECT_EQ(rig.received("Client2ProxyReqTokenLogin")[0].get("Token").asText(), "tok-1");
  // The token must be in the saved login message too, as a later repeated login starts from it.
  EXPECT_EQ(rig.manager->getLoginMsgTab().get("Token").asText(), "tok-1");

  // A value other than 0, so that the reset by a successful login can be seen.
  rig.gt.changeIpCount = 3;
  rig.pushAndWait("Client2ProxyAckTokenLogin", msg({{"Ret", 0}, {"userInfo", userInfo(42)}}),
                  "Client2ProxyAckTokenLogin");
  EXPECT_TRUE(rig.called("sendClicksData:1000052:1:"));
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), LOGINTYPE::Mobile);
  EXPECT_EQ(rig.gt.userInfo.get("UserID").asInteger(), 42);
  EXPECT_TRUE(rig.socket->isStartGame);
  EXPECT_FALSE(rig.socket->closeHeartBeat);
  EXPECT_EQ(rig.socket->getPlayerUUID(), "42");
  EXPECT_NE(rig.manager->controller().scheduleReqTime, 0);
  // The address that worked is stored, and a later failed connection tries it first.
  EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_ServerIP), "127.0.0.1");
  EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_ServerPort), rig.gt.LoginServer->port);
  EXPECT_EQ(rig.gt.changeIpCount, 0);
  const std::size_t service = rig.indexOf("updateSeviceNumber");
  ASSERT_LT(service, rig.calls.size());
  EXPECT_LT(service, rig.indexOf("getLocationByGoogleApi"));
  EXPECT_LT(rig.indexOf("getLocationByGoogleApi"), rig.indexOf("getShopViewConfig"));
  EXPECT_LT(rig.indexOf("getShopViewConfig"), rig.indexOf("getBankConfig"));

  // The seven count requests are the last of the session's requests, so once the seventh is in,
  // the earlier ones are in too and the whole list can be compared.
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqGetGameCount", 7));
  EXPECT_EQ(after(rig.receivedNames(), "Client2ProxyReqTokenLogin"), kSessionRequests);
  Value simulator = rig.received("Client2ProxyPushSimulator").at(0);
  EXPECT_EQ(simulator.get("UserID").asInteger(), 42);
  EXPECT_EQ(simulator.get("Simulator").asText(), "");
  EXPECT_EQ(rig.received("Client2ProxyReqGetBalance").at(0).get("UserID").asInteger(), 42);

  // The heartbeat starts four seconds in; the time request three seconds in.
  rig.advance(4.2);
  ASSERT_TRUE(rig.waitForFrames("Client2SrvHeartBeatReq", 1));
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqTime", 1));
  EXPECT_EQ(rig.received("Client2ProxyReqTime").at(0).get("UserID").asInteger(), 42);
}

// Every case starts with Mobile as the saved type and a stored name and password. An account login
// clears all three, a Facebook login stores its type and credentials, and guest and mobile logins
// leave everything as it was.
TEST(GeneralLoginFlow, EachKindSavesWhatItsNextStartNeeds) {
  struct Case {
    int loginType;
    std::int64_t savedType;  // the last login type afterwards
    bool facebookSaved;
    bool accountCleared;
  } cases[] = {
      {LOGINTYPE::Account, 0, false, true},
      {LOGINTYPE::FaceBook, LOGINTYPE::FaceBook, true, false},
      {LOGINTYPE::Guest, LOGINTYPE::Mobile, false, false},
      {LOGINTYPE::Mobile, LOGINTYPE::Mobile, false, false},
  };
  for (const Case& c : cases) {
    SessionRig rig;
    // Starting from a type other than 0 makes a cleared type differ from an untouched one.
    SavedLogin(rig.store, rig.log).saveLastLoginType(LOGINTYPE::Mobile);
    rig.store.setStringForKey(SaveKeyDef::SAVE_USERNAME, "name");
    rig.store.setStringForKey(SaveKeyDef::SAVE_PASSWORD, "secret");
    rig.gt.loginType = c.loginType;
    // These come from the global state, not from the server's answer, and reach the store only for
    // a Facebook login.
    rig.gt.token = "fbtoken";
    rig.gt.openId = "fbopen";
    rig.gt.expires = "fbexp";
    rig.connect();
    Value body = rig.manager->getLoginMessageBody();
    body.set("Origin", c.loginType);
    rig.manager->sendMobileLogin(body);
    rig.pushAndWait("Client2ProxyAckLogin",
                    msg({{"Ret", 0}, {"userInfo", userInfo(7)}, {"FirstTime", false}}),
                    "Client2ProxyAckLogin");
    SCOPED_TRACE(c.loginType);
    EXPECT_TRUE(rig.called("sendClicksData:1000001:1:"));
    EXPECT_FALSE(rig.called("doAppsFlyerTrackEvent:FirstLogin_10049:userLogin:1"));
    EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), c.savedType);
    EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_FBTOKEN), c.facebookSaved ? "fbtoken" : "");
    EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_FBEXPIRES), c.facebookSaved ? "fbexp" : "");
    EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_USERNAME), c.accountCleared ? "" : "name");
    EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_PASSWORD), c.accountCleared ? "" : "secret");
    EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_ServerIP), "127.0.0.1");
    // As in the phone flow, the last count request marks the end of the session's requests.
    ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqGetGameCount", 7));
    EXPECT_EQ(after(rig.receivedNames(), "Client2ProxyReqLogin"), kSessionRequests);
  }
}

TEST(GeneralLoginFlow, FirstLoginIsTrackedAfterTheSessionStarts) {
  SessionRig rig;
  rig.gt.loginType = LOGINTYPE::Guest;
  rig.connect();
  // The answer is pushed without a login request before it; the controller acts on the answer
  // alone.
  rig.pushAndWait("Client2ProxyAckLogin", msg({{"Ret", 0}, {"userInfo", userInfo(7)}, {"FirstTime", true}}),
                  "Client2ProxyAckLogin");
  const std::size_t tracked = rig.indexOf("doAppsFlyerTrackEvent:FirstLogin_10049:userLogin:1");
  ASSERT_LT(tracked, rig.calls.size());
  // The bank configuration is the last of the service calls, so tracking comes after all of them.
  EXPECT_GT(tracked, rig.indexOf("getBankConfig"));
}

// Both answers use the same text for code 22 but report it under different click ids.
TEST(LoginRefusal, PhoneAndGeneralRefusalsCloseQuietlyAndLeaveNoLoadingTip) {
  struct Case {
    const char* answer;
    const char* click;
  } cases[] = {
      {"Client2ProxyAckMoblieLogin", "sendClicksData:100005010:0:error:22 Verification code error!"},
      {"Client2ProxyAckLogin", "sendClicksData:100000110:0:error:22 Verification code error!"},
  };
  for (const Case& c : cases) {
    SessionRig rig;
    rig.connect();
    // Must be watched before the push, or the count of 0 below would say nothing.
    rig.watch("SocketClosed");
    rig.pushAndWait(c.answer, msg({{"Ret", 22}}), c.answer);
    SCOPED_TRACE(c.answer);
    EXPECT_TRUE(rig.called("Messageage:Verification code error!"));
    EXPECT_TRUE(rig.called(c.click));
    EXPECT_TRUE(rig.called("removeLoadingTips"));
    EXPECT_FALSE(rig.socket->isConnectSucc);
    // The connection is closed without the event that a dropped connection raises, so a refusal is
    // not taken for a loss.
    EXPECT_EQ(rig.seen("SocketClosed"), 0u);
    EXPECT_EQ(rig.manager->controller().scheduleReqTime, 0);
  }
}

// Both cases store the same old credentials. The guest case shows that an expired token alone does
// not erase them; the login type decides.
TEST(LoginRefusal, ExpiredTokenForgetsFacebookCredentialsOnlyForAFacebookLogin) {
  struct Case {
    int loginType;
    const char* savedToken;
  } cases[] = {{LOGINTYPE::FaceBook, ""}, {LOGINTYPE::Guest, "old"}};
  for (const Case& c : cases) {
    SessionRig rig;
    rig.store.setStringForKey(SaveKeyDef::SAVE_FBTOKEN, "old");
    rig.store.setStringForKey(SaveKeyDef::SAVE_FBOPENID, "old");
    rig.gt.loginType = c.loginType;
    rig.connect();
    rig.pushAndWait("Client2ProxyAckLogin", msg({{"Ret", TokenExpireId}}), "Client2ProxyAckLogin");
    EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_FBTOKEN), c.savedToken) << c.loginType;
    EXPECT_EQ(rig.store.getStringForKey(SaveKeyDef::SAVE_FBOPENID), c.savedToken) << c.loginType;
    EXPECT_TRUE(rig.called("Messageage:TOKEN expired"));
  }
}

// Code 77 has no text of its own, so the message is the translated prefix followed by the number.
TEST(LoginRefusal, UnknownGeneralCodeShowsTheLocalizedPrefix) {
  SessionRig rig("Hindi");
  rig.connect();
  rig.pushAndWait("Client2ProxyAckLogin", msg({{"Ret", 77}}), "Client2ProxyAckLogin");
  EXPECT_TRUE(rig.called("Messageage:अज्ञात त्रुटि:77"));
}

// Only the saved login type is cleared, so the next start does not log in by token by itself. The
// token stays in the store.
TEST(LoginRefusal, RefusedTokenLoginClearsTheLoginAndReturnsToLoginAfterHalfASecond) {
  SessionRig rig;
  SavedLogin(rig.store, rig.log).saveLastLoginType(LOGINTYPE::Mobile);
  SavedLogin(rig.store, rig.log).saveClientToken("tok");
  rig.connect();
  rig.pushAndWait("Client2ProxyAckTokenLogin", msg({{"Ret", 99}}), "Client2ProxyAckTokenLogin");
  // The 0.5 is the delay in seconds handed over with the message.
  EXPECT_TRUE(rig.called("delayMessageText:unknown error:99:0.5"));
  EXPECT_TRUE(rig.called("showLoginScene"));
  EXPECT_TRUE(rig.called("sendClicksData:100005210:0:error:99 unknown error:99"));
  EXPECT_TRUE(rig.called("removeLoadingTips"));
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), 0);
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getClientToken(), "tok");
}

TEST(TokenRenewal, SavesTheFreshTokenOrShowsTheRefusal) {
  SessionRig rig;
  rig.connect();
  // This answer carries its code in Res, while the login answers use Ret.
  rig.pushAndWait("Client2ProxyAckGetToken", msg({{"Res", 0}, {"Token", "fresh"}}),
                  "Client2ProxyAckGetToken");
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getClientToken(), "fresh");
  rig.pushAndWait("Client2ProxyAckGetToken", msg({{"Res", 36}, {"Token", "bad"}}), "Client2ProxyAckGetToken");
  // The refused answer also holds a token, which must not replace the good one.
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getClientToken(), "fresh");
  EXPECT_TRUE(rig.called("Messageage:Token is invalid.36"));
}

// Game 0 means the lobby, and there the sign-in days are requested unless this is the Google Play
// package. Game 1004 leads to neither, but the loading tip is removed and the version reported in
// every case.
TEST(InGamePush, GameZeroEntersTheLobbyAndAsksForTheSignInDays) {
  struct Case {
    std::int64_t gameId;
    bool googlePlayApk;
    bool lobby;
    bool daysRequested;
  } cases[] = {{0, false, true, true}, {0, true, true, false}, {1004, false, false, false}};
  for (const Case& c : cases) {
    SessionRig rig;
    rig.gt.googlePlayApk = c.googlePlayApk;
    rig.gt.resVersion = "1.0.3";
    rig.gt.userInfo = userInfo(5);
    rig.connect();
    rig.pushAndWait("Client2ProxyPushInGame", msg({{"GameID", c.gameId}}), "Client2ProxyPushInGame");
    SCOPED_TRACE(c.gameId);
    EXPECT_TRUE(rig.called("removeLoadingTips"));
    EXPECT_TRUE(rig.called("sendClicksData:1009999:1:resVersion:1.0.3 Ver:1.1.2 channelId:10049"));
    EXPECT_EQ(rig.called("sendClicksData:1000063:1:"), c.lobby);
    EXPECT_EQ(rig.called("showScene:lmain/CCMainScene"), c.lobby);
    EXPECT_EQ(rig.manager->controller().isReqGetCumulativeDays, c.daysRequested);
    rig.net->sendReqRebateInfo(Value::table());  // a marker after anything the push sent
    ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqRebateInfo", 1));
    // Frames arrive in the order they were sent, so with the marker in, a request for the days
    // would be in as well. That is what makes a count of 0 reliable.
    EXPECT_EQ(rig.received("Client2ProxyReqGetCumulativeDays").size(), c.daysRequested ? 1u : 0u);
  }
}

// Code 8 is handled like 0 and opens the play scene. A second answer for the same room must not
// open it again.
TEST(EnterRoom, AlreadyInGameProceedsAndARunningPlaySceneIsKept) {
  SessionRig rig;
  rig.connect();
  rig.pushAndWait("Client2ProxyAckEnterGame", msg({{"Ret", 8}, {"GameID", 1004}, {"ProdcutID", 3}}),
                  "Client2ProxyAckEnterGame");
  EXPECT_TRUE(rig.called("showScene:app/views/PlayScene/CreatePlayScene"));
  // Lets the scene change take effect, so that the next answer finds the play scene running.
  rig.director.step(0);
  rig.pushAndWait("Client2ProxyAckEnterGame", msg({{"Ret", 0}, {"GameID", 1004}, {"ProdcutID", 3}}),
                  "Client2ProxyAckEnterGame");
  EXPECT_EQ(rig.shownModules.size(), 1u);
}

// Unlike code 8, code 12 is a real refusal: the player gets the message and no scene is opened.
TEST(EnterRoom, RefusalShowsTheCodeAndReportsTheRoom) {
  SessionRig rig;
  rig.connect();
  rig.pushAndWait("Client2ProxyAckEnterGame", msg({{"Ret", 12}, {"GameID", 1004}, {"ProdcutID", 3}}),
                  "Client2ProxyAckEnterGame");
  EXPECT_TRUE(rig.called("Messageage:Table does not exist"));
  EXPECT_TRUE(rig.called("sendClicksData:1004330:0:error :12 Table does not exist"));
  EXPECT_TRUE(rig.shownModules.empty());
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// Asking needs both the permission and a new enough client. Version 1.0.10 is still too old
// although its last number is higher than that of 1.1.2, so the middle number must count first.
TEST(GetLocation, AsksOneSecondLaterWhenPermittedOnNewEnoughClients) {
  struct Case {
    const char* version;
    bool permitted;
    bool asked;
  } cases[] = {
      {"1.1.2", true, true}, {"1.1.2", false, false}, {"1.0.7", true, false}, {"1.0.10", true, false}};
  for (const Case& c : cases) {
    test::SessionRig rig;
    std::string version = c.version;
    bool permitted = c.permitted;
    // The hooks are replaced before getLocation runs, and they hold copies of the case's values.
    rig.services.hooks.getClientVersion = [version] { return version; };
    rig.services.hooks.checkPermission = [permitted](const std::string& p) {
      return permitted && p == "android.permission.ACCESS_FINE_LOCATION";
    };
    rig.services.hooks.setLocation = [&rig] { rig.calls.push_back("setLocation"); };
    rig.manager->controller().getLocation();
    // Steps of 0.9 and 0.2 seconds put one check before the one-second mark and one after it.
    rig.advance(0.9);
    EXPECT_FALSE(rig.called("setLocation"));
    rig.advance(0.2);
    EXPECT_EQ(rig.called("setLocation"), c.asked) << c.version << c.permitted;
  }
}

}  // namespace
}  // namespace felt
