/*
 * Checks the network manager in both directions over a SessionRig. Incoming messages are pushed by
 * the peer or handed to the socket's dispatchMessage, and must come out as one event on the bus,
 * apart from the logout answer. Outgoing requests go through the typed senders or sendMessage and
 * are read back as frames at the peer. Waiting for a frame is needed before reading it, because
 * delivery is not immediate.
 */
#include <gtest/gtest.h>

#include "core/saved_login.h"
#include "net/msg_ids.h"
#include "session/session_rig.h"

namespace felt {
namespace {

using test::msg;
using test::SessionRig;

// An unknown name gives 0 instead of failing here.
std::uint32_t idOf(std::string_view name) {
  return findMsgId(name).value_or(0);
}

// Routes with an empty event key, such as the logout answer, publish nothing and are skipped. The
// kick-out goes last because no further message could be pushed after it.
TEST(MessageRegistry, EveryServerMessageReachesItsEventWithTheDecodedTable) {
  SessionRig rig;
  rig.connect();
  for (const MsgRoute& route : msgRoutes()) {
    // The controller answers a kick-out by leaving the session, which ends
    // this socket; that path has its own test.
    if (route.eventKey.empty() || route.eventKey == "KickOutUser") continue;
    const std::string event = eventName(MsgEvents(), route.eventKey);
    rig.pushAndWait(route.message, Value::table(), event);
    ASSERT_EQ(rig.seen(event), 1u) << route.message;
    EXPECT_EQ(rig.lastArg(event).get("m_msgId").asInteger(), idOf(route.message)) << route.message;
  }
  rig.pushAndWait("Client2ProxyKickOutUser", Value::table(), "Client2ProxyKickOutUser");
  EXPECT_EQ(rig.lastArg("Client2ProxyKickOutUser").get("m_msgId").asInteger(),
            idOf("Client2ProxyKickOutUser"));
}

TEST(MessageRegistry, HandlersForwardTheVeryTableTheSocketDispatches) {
  SessionRig rig;
  rig.connect();
  rig.watch("Client2ProxyPushLight");
  // The table skips the socket's decoding step, so the message ID that routing depends on is put
  // in by hand.
  Value table = msg({{"m_msgId", idOf("Client2ProxyPushLight")}, {"Msg", "hello"}});
  ASSERT_TRUE(rig.socket->dispatchMessage(table));
  EXPECT_EQ(rig.lastArg("Client2ProxyPushLight"), table);
}

TEST(MessageRegistry, RegisteringTwiceOnOneSocketRoutesEachMessageOnce) {
  SessionRig rig;
  rig.connect();
  // Connecting has already registered the listeners, so this is the second registration.
  rig.net->registerAllMsgListener();
  rig.pushAndWait("Client2ProxyPushLight", Value::table(), "Client2ProxyPushLight");
  // Gives a duplicate delivery time to turn up before the count is taken.
  rig.advance(0.1);
  EXPECT_EQ(rig.seen("Client2ProxyPushLight"), 1u);
}

// The stored type 4 makes the clearing visible, and the event is watched only to prove that it
// never fires.
TEST(LogoutAnswer, PublishesNothingClearsTheLoginAndReturnsToLogin) {
  SessionRig rig;
  SavedLogin(rig.store, rig.log).saveLastLoginType(4);
  rig.connect();
  rig.watch("Client2ProxyAckLogout");
  rig.socket->dispatchMessage(msg({{"m_msgId", idOf("Client2ProxyAckLogout")}}));
  EXPECT_EQ(rig.seen("Client2ProxyAckLogout"), 0u);
  EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), 0);
  EXPECT_TRUE(rig.called("showLoginScene"));
}

// The first-payment report depends on FirstTime, while the revenue report is expected in both
// rows. It takes the first token of row 26 and the paid amount, 500.
TEST(PayNotify, ReportsFirstPaymentThenRevenueBeforeTheEvent) {
  struct Case {
    bool firstTime;
    bool tracked;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SessionRig rig;
    // util's adEvent: row 26 holds one token per channel index.
    Value row = Value::list({"tok1st", "tok2nd"});
    rig.adEvent.set(26, row);
    rig.connect();
    rig.pushAndWait("Client2ProxyPushPayNotiy", msg({{"FirstTime", c.firstTime}, {"Amount", 500}}),
                    "Client2ProxyPushPayNotiy");
    EXPECT_EQ(rig.called("doAppsFlyerTrackEvent:FirstPay_10049:userPay:1"), c.tracked);
    const std::size_t revenue = rig.indexOf("adEventRevenue:tok1st:500");
    // Confirms that the revenue call was found before its position is compared with that of the
    // event.
    ASSERT_LT(revenue, rig.calls.size());
    EXPECT_LT(revenue, rig.indexOf("event:Client2ProxyPushPayNotiy"));
  }
}

// A stored "Hindi" is not enough when switching is off, and an empty or unsupported language falls
// back to English. Error texts and tips must follow the same choice.
TEST(MessageLanguage, HindiOnlyWhenStoredAndSwitchingIsOn) {
  struct Case {
    const char* stored;
    bool canSwitch;
    bool hindi;
  } cases[] = {{"Hindi", true, true}, {"Hindi", false, false}, {"", true, false}, {"Tamil", true, false}};
  for (const Case& c : cases) {
    SessionRig rig(c.stored, c.canSwitch);
    EXPECT_EQ(rig.net->errorText(25), c.hindi ? "TOKEN की अवधि समाप्त हो गई" : "TOKEN expired") << c.stored;
    EXPECT_EQ(rig.net->tip("ReturningGame"),
              tipText(c.hindi ? TipInfo_Ind() : TipInfo_En(), "ReturningGame"));
  }
}

TEST(GenericSender, AbsentTableSendsAnEmptyBodyUnderTheId) {
  SessionRig rig;
  rig.connect();
  rig.net->sendMessage(idOf("Client2ProxyReqRebateInfo"));
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqRebateInfo", 1));
  // The ID travels outside the body, so a message without fields has no body bytes at all.
  EXPECT_TRUE(rig.peer.frames().back().body.empty());
}

// sendMessage writes m_msgId into the table it is given and does not work on a copy, so a caller
// that reuses its body will find the ID there.
TEST(GenericSender, LeavesTheIdOnTheCallersTable) {
  SessionRig rig;
  rig.connect();
  Value body = msg({{"UserID", 9}});
  rig.net->sendMessage(idOf("Client2ProxyReqGetBalance"), body);
  EXPECT_EQ(body.get("m_msgId").asInteger(), idOf("Client2ProxyReqGetBalance"));
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqGetBalance", 1));
  EXPECT_EQ(rig.received("Client2ProxyReqGetBalance").at(0).get("UserID").asInteger(), 9);
}

TEST(TypedSenders, EachQueuesItsRequestMessageInCallOrder) {
  SessionRig rig;
  rig.connect();
  // The result is an optional, so comparing it with true fails both for an unknown sender and for
  // a refused request.
  for (const MsgSender& sender : msgSenders()) ASSERT_EQ(rig.net->send(sender.sender, Value::table()), true);
  // Frames keep their order, so the arrival of the last request means that the earlier ones are in
  // as well.
  ASSERT_TRUE(rig.waitForFrames(std::string(msgSenders().back().message), 1));
  std::vector<std::string> expected;
  for (const MsgSender& sender : msgSenders()) expected.emplace_back(sender.message);
  EXPECT_EQ(rig.receivedNames(), expected);
  // An unknown sender name gives no value, which callers can tell apart from a false for a request
  // that was not queued.
  EXPECT_FALSE(rig.net->send("sendReqNoSuchThing", Value::table()).has_value());
}

// Text and a nested table are both refused for the numeric UserID, through the typed sender and
// through sendMessage alike.
TEST(TypedSenders, ABodyThatDoesNotFitItsSchemaIsRefusedWithTheFieldNamed) {
  SessionRig rig;
  rig.connect();
  EXPECT_FALSE(rig.net->sendReqGetBalance(msg({{"UserID", "not a number"}})));
  EXPECT_FALSE(rig.net->sendMessage(idOf("Client2ProxyReqGetBalance"), msg({{"UserID", Value::table()}})));
  EXPECT_TRUE(rig.log.contains("Client2ProxyReqGetBalance.UserID")) << "the log names the field";
  // Nothing of the refused bodies was queued: the next request is the first frame.
  EXPECT_TRUE(rig.net->sendReqGetBalance(msg({{"UserID", 7}})));
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqGetBalance", 1));
  EXPECT_EQ(rig.peer.frames().size(), 1u);
  EXPECT_EQ(rig.received("Client2ProxyReqGetBalance").at(0).get("UserID").asInteger(), 7);
}

// The missing client is reported as false by both ways of sending, with no crash.
TEST(TypedSenders, WithoutASocketClientNothingIsQueued) {
  SessionRig rig;
  rig.services.gameSocket = [] { return nullptr; };
  EXPECT_FALSE(rig.net->sendReqGetBalance(msg({{"UserID", 7}})));
  EXPECT_FALSE(rig.net->sendMessage(idOf("Client2ProxyReqGetBalance")));
}

// Both sender names lead to the same message, and the body must encode to the same bytes the
// second time, even after the first send has used the table.
TEST(TypedSenders, TokenLoginUnderBothNamesGivesIdenticalFrames) {
  SessionRig rig;
  rig.connect();
  Value body = msg({{"Token", "abc"}});
  rig.net->sendTokenLogin(body);
  rig.net->sendReqTokenLogin(body);
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqTokenLogin", 2));
  auto frames = rig.peer.frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].body, frames[1].body);
  EXPECT_EQ(rig.received("Client2ProxyReqTokenLogin").at(0).get("Token").asText(), "abc");
}

// The order is part of what is checked: IDs 1003 to 1008, then 1010, with 1009 not asked for.
TEST(TypedSenders, SevenGameCountRequestsLeaveInOrder) {
  SessionRig rig;
  rig.connect();
  rig.manager->controller().reqAllGameCount();
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqGetGameCount", 7));
  std::vector<std::int64_t> games;
  for (const Value& v : rig.received("Client2ProxyReqGetGameCount"))
    games.push_back(v.get("GameID").asInteger());
  EXPECT_EQ(games, (std::vector<std::int64_t>{1003, 1004, 1005, 1006, 1007, 1008, 1010}));
}

}  // namespace
}  // namespace felt
