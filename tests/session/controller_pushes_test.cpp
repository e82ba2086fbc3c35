/*
 * Checks how the controller reacts to server answers and pushes. Most tests put a decoded table
 * straight on the event bus under the name that ev looks up, then read the outcome in rig.gt, the
 * recorded calls, the watched UI events or the log. Tests about outgoing requests connect first
 * and read the frames that reach the peer. Each test builds its own SessionRig, and those with a
 * Case table build one per row, so no state carries over. UI events are watched before the
 * dispatch so that seen can count them.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "core/global_state.h"
#include "core/saved_login.h"
#include "session/session_rig.h"

namespace felt {
namespace {

using test::msg;
using test::SessionRig;

// Handlers listen under the full event name, not the short key: TokenLoginAck, for example,
// becomes Client2ProxyAckTokenLogin.
Value ev(const char* key) {
  return Value(eventName(MsgEvents(), key));
}

// Time answers go straight onto the bus: the rules are about the answers,
// not about how they travel.
void answerTime(SessionRig& rig, std::int64_t difference) {
  // The timestamp is set back by the wanted difference: with the clock at 1000 and a difference of
  // 5 the server reports 995, and the controller should work out 5 again.
  const auto now = static_cast<std::int64_t>(rig.clock.now());
  rig.bus.dispatchEvent(ev("TimeAck"), msg({{"Ret", 0}, {"Timestamp", now - difference}}));
}

// An answer matches when its difference equals the one stored before it, and the store starts at
// 0. Five answers of 5 give four matches, at answers 2 to 5, while zeros match from the first
// answer on. In 5, 5, 6, 6, 5, 5, 5 the matches fall on answers 2, 4, 6 and 7, so a changed
// difference does not reset the count.
TEST(TimeSync, StopsAtTheFourthMatchCountedOverTheWholeRun) {
  struct Case {
    std::vector<std::int64_t> differences;
    // The loop runs over the whole list and uses this number only in the failure text, so it has
    // to equal the length of differences.
    std::size_t stopsAt;  // 1-based answer that stops the timer
  } cases[] = {
      {{5, 5, 5, 5, 5}, 5},
      {{0, 0, 0, 0}, 4},
      {{5, 5, 6, 6, 5, 5, 5}, 7},
  };
  for (const Case& c : cases) {
    SessionRig rig;
    Controller& controller = rig.manager->controller();
    controller.sendReqTime();
    for (std::size_t i = 0; i < c.differences.size(); ++i) {
      // Checked before the next answer goes out, so a timer that ended too early is caught on the
      // following pass. A value of 0 means that no timer is running.
      EXPECT_NE(controller.scheduleReqTime, 0) << "stopped before answer " << i + 1;
      answerTime(rig, c.differences[i]);
    }
    EXPECT_EQ(controller.scheduleReqTime, 0) << "still running after answer " << c.stopsAt;
    EXPECT_EQ(rig.gt.timeDifference, static_cast<double>(c.differences.back()));
  }
}

// Ret 1 marks the refusal; its Timestamp of 0 would store the whole clock value as the difference
// if it were used. The six zero answers after it match the starting 0, so the timer ends at the
// fourth while the count still climbs to 6.
TEST(TimeSync, ARefusedAnswerChangesNothingAndLateAnswersStopNothing) {
  SessionRig rig;
  Controller& controller = rig.manager->controller();
  controller.sendReqTime();
  rig.bus.dispatchEvent(ev("TimeAck"), msg({{"Ret", 1}, {"Timestamp", 0}}));
  EXPECT_EQ(rig.gt.timeDifference, 0.0);
  EXPECT_EQ(controller.timeSameTimes, 0);
  for (int i = 0; i < 6; ++i) answerTime(rig, 0);
  EXPECT_EQ(controller.scheduleReqTime, 0);
  EXPECT_EQ(controller.timeSameTimes, 6);
}

TEST(TimeSync, RequestsEveryThreeSecondsUntilTheSocketCloses) {
  SessionRig rig;
  rig.gt.userInfo = msg({{"UserID", 3}});
  rig.connect();
  rig.manager->controller().sendReqTime();
  rig.advance(2.9);
  // The rebate request serves as a fence. Frames arrive in the order they were sent, so once it is
  // here, a time request sent before it would be here too, and an empty list proves that none left
  // in the first 2.9 seconds.
  rig.net->sendReqRebateInfo(Value::table());
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqRebateInfo", 1));
  EXPECT_TRUE(rig.received("Client2ProxyReqTime").empty());
  // This brings the run to 6.1 seconds, past the ticks at 3 and 6, hence two requests.
  rig.advance(3.2);
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqTime", 2));
  rig.socket->close();
  EXPECT_EQ(rig.manager->controller().scheduleReqTime, 0);
  // The expected text is built after the close, so it takes in the error the socket holds once it
  // has closed.
  const std::string report =
      "sendClicksData:-1:0:CCGameSocket network error:" + rig.socket->getNetworkErrorEx();
  EXPECT_TRUE(rig.called(report));
}

TEST(TimeSync, StartingAgainLeavesOneTimer) {
  SessionRig rig;
  Controller& controller = rig.manager->controller();
  // Timers are counted against this starting figure because the scheduler may already hold others.
  // A second request timer left behind would double the requests, and scheduleReqTime has room for
  // just one handle to stop.
  const std::size_t before = rig.director.getScheduler().timerCount();
  controller.sendReqTime();
  controller.sendReqTime();
  EXPECT_EQ(rig.director.getScheduler().timerCount(), before + 1);
}

// The web content travels as JSON text inside the message table, so it is encoded here and the
// handler has to parse it on its own.
Value transWeb(const Value& content) {
  return msg({{"UserID", 5}, {"Content", toJson(content)}});
}

// Bonuses always end up six long: four entries gain two zeros, and eight lose the last two. Prices
// are replaced by position instead, so 10, "20", 30 change the first three, with the text read as
// a number, and the defaults 3000, 5000 and 8000 stay. A seventh price is dropped, and without a
// list the defaults stand.
TEST(TransWebPromotion, PadsOrCutsTheBonusesToSixAndReplacesListedPrices) {
  struct Case {
    Value config;
    Value costList;
    std::vector<Value> bonuses;
    std::vector<double> prices;
  } cases[] = {
      {Value::list({1, 2, 3, 4}), Value(), {1, 2, 3, 4, 0, 0}, {100, 500, 1000, 3000, 5000, 8000}},
      {Value::list({1, 2, 3, 4, 5, 6, 7, 8}),
       Value::list({10, "20", 30}),
       {1, 2, 3, 4, 5, 6},
       {10, 20, 30, 3000, 5000, 8000}},
      {Value::list({9, 8, 7, 6, 5, 4}),
       Value::list({1, 2, 3, 4, 5, 6, 7}),
       {9, 8, 7, 6, 5, 4},
       {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SessionRig rig;
    rig.watch("UI_TransWebMsg");
    Value data = msg({{"starTime", 100}, {"endTime", 200}, {"config", c.config}, {"costList", c.costList}});
    rig.bus.dispatchEvent(ev("TransWebMsg"), transWeb(msg({{"dataType", 1}, {"data", data}})));
    EXPECT_EQ(rig.gt.shopActiveAddList, c.bonuses);
    EXPECT_EQ(rig.gt.shopCostList, c.prices);
    EXPECT_EQ(rig.gt.shopActiveStartTime, 100);
    EXPECT_EQ(rig.gt.shopActiveEndTime, 200);
    EXPECT_EQ(rig.seen("UI_TransWebMsg"), 1u);
  }
}

// Version 1.1.2 is the first row that keeps pay type 13; with 1.1.1 both 13 and 8 become 6, while
// 5 passes through on 1.0.9. The last row pins that 1.1.10 counts as older than 1.1.2, which is
// how the two sort as text.
TEST(TransWebChannels, OldClientsFallBackToPayChannelSix) {
  struct Case {
    const char* version;
    std::int64_t payType;
    int payChannel;
  } cases[] = {{"1.1.1", 13, 6}, {"1.1.2", 13, 13}, {"1.1.1", 8, 6}, {"1.0.9", 5, 5}, {"1.1.10", 13, 6}};
  for (const Case& c : cases) {
    SessionRig rig;
    std::string version = c.version;
    rig.services.hooks.getClientVersion = [version] { return version; };
    rig.watch("UI_WithdrawTransWebMsg");
    Value data =
        msg({{"channel_id", "10049"}, {"withdraw_status", 1}, {"withdraw_type", 2}, {"pay_type", c.payType}});
    rig.bus.dispatchEvent(ev("TransWebMsg"), transWeb(msg({{"dataType", 2}, {"data", data}})));
    EXPECT_EQ(rig.gt.payChannel, c.payChannel) << c.version;
    // Status and type are stored as sent for old and new versions alike; only the pay channel
    // depends on the version.
    EXPECT_EQ(rig.gt.withdrawWay, 1);
    EXPECT_EQ(rig.gt.withdrawChannel, 2);
    EXPECT_EQ(rig.seen("UI_WithdrawTransWebMsg"), 1u);
  }
}

// The channel has to be the text "10049", so the number 10049 is turned away just like another
// channel. The message carries status 2 and pay type 6, which differ from the starting 0 and 13,
// so a partly applied message would show.
TEST(TransWebChannels, AnotherChannelOrANumericIdChangesNothing) {
  for (Value channel : {Value("10050"), Value(10049)}) {
    SessionRig rig;
    rig.watch("UI_WithdrawTransWebMsg");
    Value data = msg({{"channel_id", channel}, {"withdraw_status", 2}, {"pay_type", 6}});
    rig.bus.dispatchEvent(ev("TransWebMsg"), transWeb(msg({{"dataType", 2}, {"data", data}})));
    EXPECT_EQ(rig.gt.payChannel, 13);
    EXPECT_EQ(rig.gt.withdrawWay, 0);
    EXPECT_EQ(rig.seen("UI_WithdrawTransWebMsg"), 0u);
  }
}

TEST(TransWebRefund, AsksForTheBalanceOnlyForThisUser) {
  SessionRig rig;
  rig.gt.userInfo = msg({{"UserID", 5}});
  rig.connect();
  // User 6 is not the one logged in, so this refund must send nothing; the next one, for user 5,
  // accounts for the single balance request.
  rig.bus.dispatchEvent(ev("TransWebMsg"), transWeb(msg({{"dataType", 3}, {"userId", 6}})));
  rig.bus.dispatchEvent(ev("TransWebMsg"), transWeb(msg({{"dataType", 3}, {"userId", 5}})));
  // Sent last as a fence: when it arrives, any balance request from either refund has arrived
  // before it.
  rig.net->sendReqRebateInfo(Value::table());
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqRebateInfo", 1));
  ASSERT_EQ(rig.received("Client2ProxyReqGetBalance").size(), 1u);
  EXPECT_EQ(rig.received("Client2ProxyReqGetBalance")[0].get("UserID").asInteger(), 5);
}

// The contents cover broken JSON, a list, an unknown type, a missing type and a bare text. Each
// must leave a log line from the handler and touch neither the prices nor the UI.
TEST(TransWebBadInput, ContentThatIsNotJsonOrOfUnknownTypeChangesNothing) {
  for (const char* content : {"{broken", "[1,2]", "{\"dataType\":9}", "{\"data\":{}}", "\"text\""}) {
    SessionRig rig;
    rig.watch("UI_TransWebMsg");
    rig.watch("UI_WithdrawTransWebMsg");
    rig.bus.dispatchEvent(ev("TransWebMsg"), msg({{"UserID", 5}, {"Content", content}}));
    EXPECT_EQ(rig.seen("UI_TransWebMsg") + rig.seen("UI_WithdrawTransWebMsg"), 0u) << content;
    EXPECT_EQ(rig.gt.shopCostList, (std::vector<double>{100, 500, 1000, 3000, 5000, 8000}));
    EXPECT_TRUE(rig.log.contains("onTransWebMsg: ")) << content;
  }
}

// Reason 1 alone selects ChangeDevice. Every other row, including 0 and the unlisted 7, falls back
// to IllegalUser.
TEST(KickOut, ShowsTheReasonClearsTheLoginAndReturnsToLogin) {
  struct Case {
    std::int64_t reason;
    const char* tip;
  } cases[] = {{1, "ChangeDevice"}, {2, "IllegalUser"}, {0, "IllegalUser"}, {7, "IllegalUser"}};
  for (const Case& c : cases) {
    SessionRig rig;
    // A login type other than 0 is stored first, so the 0 read back at the end proves that the
    // kick-out cleared it.
    SavedLogin(rig.store, rig.log).saveLastLoginType(LOGINTYPE::FaceBook);
    rig.connect();
    rig.pushAndWait("Client2ProxyKickOutUser", msg({{"UserID", 1}, {"Reason", c.reason}}),
                    "Client2ProxyKickOutUser");
    EXPECT_TRUE(rig.called("delayMessageText:" + tipText(TipInfo_En(), c.tip) + ":0.8")) << c.reason;
    EXPECT_TRUE(rig.called("showLoginScene"));
    EXPECT_EQ(SavedLogin(rig.store, rig.log).getLastLoginType(), 0);
  }
}

// Text that does not parse as JSON is shown as it is. An empty text keeps the previous marquee,
// yet the UI event still goes out.
TEST(Marquee, TakesTheMsgMemberOfJsonOrThePlainText) {
  struct Case {
    const char* msgText;
    const char* marquee;
  } cases[] = {{"{\"MSG\":\"big win\"}", "big win"}, {"plain words", "plain words"}, {"", "before"}};
  for (const Case& c : cases) {
    SessionRig rig;
    rig.gt.pmdMsg = "before";
    rig.watch("UI_PushSysMsg");
    rig.bus.dispatchEvent(ev("PushSysMsg"), msg({{"Msg", c.msgText}}));
    EXPECT_EQ(rig.gt.pmdMsg, c.marquee);
    EXPECT_EQ(rig.seen("UI_PushSysMsg"), 1u);
  }
}

// The withdrawable amount arrives as text and must come out as the number 40.5. The total is also
// copied into userInfo as GoldCoin, replacing the 1 set here.
TEST(Balance, StoresTheAmountsThenPublishesBalanceAndRefresh) {
  SessionRig rig;
  rig.gt.userInfo = msg({{"UserID", 1}, {"GoldCoin", 1}});
  rig.watch("UI_GetBalanceAck");
  rig.watch("UI_RefreshGold");
  rig.bus.dispatchEvent(
      ev("GetBalanceAck"),
      msg({{"Res", 0}, {"DepositGold", 100}, {"CanWithDrawGold", "40.5"}, {"ToalGold", 140}}));
  EXPECT_EQ(rig.gt.depositGold, 100);
  EXPECT_EQ(rig.gt.canWithDrawGold, 40.5);
  EXPECT_EQ(rig.gt.totalGold, 140);
  EXPECT_EQ(rig.gt.userInfo.get("GoldCoin").asNumber(), 140);
  EXPECT_LT(rig.indexOf("event:UI_GetBalanceAck"), rig.indexOf("event:UI_RefreshGold"));
  // Comparing with the size of the call list makes sure the refresh was recorded at all, since the
  // order check alone would not show that.
  EXPECT_LT(rig.indexOf("event:UI_RefreshGold"), rig.calls.size());

  // A failed answer shows a message and must not store its ToalGold of 1 or publish the balance
  // again.
  rig.bus.dispatchEvent(ev("GetBalanceAck"), msg({{"Res", 28}, {"ToalGold", 1}}));
  EXPECT_EQ(rig.gt.totalGold, 140);
  EXPECT_TRUE(rig.called("Messageage:Request failed"));
  EXPECT_EQ(rig.seen("UI_GetBalanceAck"), 1u);
}

TEST(GameCounts, StoreTheCounterOfTheirGameOnly) {
  SessionRig rig;
  for (int game : {GameID::ThreeCard, GameID::Poker, GameID::Rummy, GameID::RummyPool, GameID::DealeRummy,
                   GameID::Treasure, GameID::TenRummy}) {
    // The count is the game ID minus 1000, so each game sends its own number and one stored under
    // the wrong game would show. TenRummy goes last and must leave the six counters below
    // unchanged.
    rig.bus.dispatchEvent(ev("GetGameCountAck"), msg({{"GameID", game}, {"GameCount", game - 1000}}));
  }
  EXPECT_EQ(rig.gt.threeCardGameCount, 5);
  EXPECT_EQ(rig.gt.pokerGameCount, 3);
  EXPECT_EQ(rig.gt.rummyGameCount, 4);
  EXPECT_EQ(rig.gt.rummyPoolGameCount, 6);
  EXPECT_EQ(rig.gt.dealeRummyGameCount, 8);
  EXPECT_EQ(rig.gt.treasureGameCount, 7);
}

TEST(PlayerPushes, GoldAvatarRebateAndMaintenanceReachTheUi) {
  // Hindi is chosen so that the rebate error further down has to come from the language table of
  // the player, not from a fixed English text.
  SessionRig rig("Hindi");
  rig.gt.userInfo = msg({{"UserID", 1}});
  for (const char* e : {"UI_PushGoldChange", "UI_PushModityHead", "UI_RebateInfoAck", "UI_PushSysMain"})
    rig.watch(e);
  rig.bus.dispatchEvent(ev("PushGoldChangeAck"), msg({{"NewGold", 900}}));
  rig.bus.dispatchEvent(ev("PushModityHead"), msg({{"NewHeadUrl", "http://x/h.png"}}));
  rig.bus.dispatchEvent(ev("RebateInfoAck"), msg({{"Ret", 0}, {"TotalRebate", 12}}));
  rig.bus.dispatchEvent(ev("PushSysMain"), msg({}));
  EXPECT_EQ(rig.gt.userInfo.get("GoldCoin").asNumber(), 900);
  EXPECT_EQ(rig.gt.userInfo.get("HeaderURL").asText(), "http://x/h.png");
  EXPECT_EQ(rig.gt.TotalRebate.asNumber(), 12);
  for (const char* e : {"UI_PushGoldChange", "UI_PushModityHead", "UI_RebateInfoAck", "UI_PushSysMain"}) {
    EXPECT_EQ(rig.seen(e), 1u) << e;
  }
  // The error code is appended to the translated text, and the event count stays at 1 because a
  // failed answer is not published.
  rig.bus.dispatchEvent(ev("RebateInfoAck"), msg({{"Ret", 3}}));
  EXPECT_TRUE(rig.called("Messageage:" + LanguageString::lookup("Hindi", "rebateInfo_error") + "3"));
  EXPECT_EQ(rig.seen("UI_RebateInfoAck"), 1u);
}

// The login is sent once before the break so that the retry has something to repeat; the second
// login frame then proves both the reconnect and the new login.
TEST(NetWorkBreak, OffersOneRetryPopupThatReconnectsAndLogsInAgain) {
  SessionRig rig;
  rig.connect();
  Value body = rig.manager->getLoginMessageBody();
  rig.manager->sendMobileLogin(body);
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqLogin", 1));
  // The timer is started so that the check for 0 after the break shows that it was stopped.
  rig.manager->controller().sendReqTime();

  // The break is dispatched under its plain name, since it is a socket event and has no row in
  // MsgEvents.
  rig.bus.dispatchEvent(Value("NetWorkBreak"), Value::table());
  EXPECT_EQ(rig.manager->controller().scheduleReqTime, 0);
  ASSERT_EQ(rig.popups.size(), 1u);
  EXPECT_EQ(rig.popups[0].text, tipText(TipInfo_En(), "ConServerFail"));
  EXPECT_EQ(rig.popups[0].middleButtonText, "Retry");
  EXPECT_FALSE(rig.popups[0].maskOpacity.has_value());
  EXPECT_TRUE(rig.popups[0].smallLayout);

  rig.popups[0].onMiddle();
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqLogin", 2));
  EXPECT_TRUE(rig.called("showLoadingTips:" + tipText(TipInfo_En(), "ReturningGame")));
}

// The shown popup is recognised by its node name in the running scene. The loading tips must still
// be removed, or they would stay over it.
TEST(NetWorkBreak, DoesNotStackOnAShownCommonPopup) {
  SessionRig rig;
  Node::Ptr shown = Node::create();
  shown->setName("CommonPopup");
  rig.director.getRunningScene()->addChild(shown);
  rig.bus.dispatchEvent(Value("NetWorkBreak"), Value::table());
  EXPECT_TRUE(rig.popups.empty());
  EXPECT_TRUE(rig.called("removeLoadingTips"));
}

// TodayCheckIn 0 means not yet signed in: the view opens and a key ending in the user ID, here
// showSignInTime8, is stored. With 1 neither happens, but the activity event and the red dot event
// still fire once.
TEST(SignInDays, OpensTheViewOnlyWhenNotSignedInToday) {
  struct Case {
    std::int64_t today;
    bool viewShown;
    bool stored;
  } cases[] = {{0, true, true}, {1, false, false}};
  for (const Case& c : cases) {
    SessionRig rig;
    rig.gt.userInfo = msg({{"UserID", 8}});
    // Set beforehand so that the answer can be seen to clear it.
    rig.manager->controller().isReqGetCumulativeDays = true;
    for (const char* e : {"ShowActivity", "UI_ShowSignInView", "UI_SignInRedPot"}) rig.watch(e);
    rig.bus.dispatchEvent(
        ev("GetCumulativeDaysAck"),
        msg({{"Ret", 0}, {"DaliyConfig", "{\"day1\":10}"}, {"TodayCheckIn", c.today}, {"Days", 3}}));
    SCOPED_TRACE(c.today);
    EXPECT_EQ(rig.gt.DaliyConfig.get("day1").asInteger(), 10);
    EXPECT_EQ(rig.gt.SignInDays, 3);
    EXPECT_EQ(rig.seen("ShowActivity"), 1u);
    EXPECT_FALSE(rig.manager->controller().isReqGetCumulativeDays);
    EXPECT_EQ(rig.seen("UI_ShowSignInView"), c.viewShown ? 1u : 0u);
    EXPECT_EQ(rig.store.hasKey("showSignInTime8"), c.stored);
    EXPECT_EQ(rig.seen("UI_SignInRedPot"), 1u);
  }
}

// A bad config must not block the rest of the answer, so Days is still stored as 2. Once
// googlePlayApk is set, the answer with Days 9 is ignored: the value stays 2 and no further event
// goes out.
TEST(SignInDays, ConfigThatIsNotJsonLeavesAnEmptyTableAndGooglePlayIgnoresTheAnswer) {
  SessionRig rig;
  rig.watch("UI_SignInRedPot");
  rig.bus.dispatchEvent(ev("GetCumulativeDaysAck"),
                        msg({{"Ret", 0}, {"DaliyConfig", "not json"}, {"TodayCheckIn", 1}, {"Days", 2}}));
  EXPECT_TRUE(rig.gt.DaliyConfig.isTable());
  EXPECT_TRUE(rig.gt.DaliyConfig.asTable()->empty());
  EXPECT_TRUE(rig.log.contains("DaliyConfig is not a JSON object"));
  rig.gt.googlePlayApk = true;
  rig.bus.dispatchEvent(ev("GetCumulativeDaysAck"), msg({{"Ret", 0}, {"TodayCheckIn", 1}, {"Days", 9}}));
  EXPECT_EQ(rig.gt.SignInDays, 2);
  EXPECT_EQ(rig.seen("UI_SignInRedPot"), 1u);
}

// The pending amount is what the order is built from. It has to survive a key answer without an
// ID, and is cleared only when the usable key arrives and the order goes out, so that it is not
// ordered twice.
TEST(RazorPay, AKeyWithoutIdKeepsThePendingAmountUntilOneArrives) {
  SessionRig rig;
  rig.gt.userInfo = msg({{"UserID", 4}});
  rig.connect();
  rig.gt.razorPayAmount = 250;
  rig.bus.dispatchEvent(ev("RazorPayKeyAck"), msg({}));
  EXPECT_EQ(rig.gt.razorPayAmount, 250);
  rig.bus.dispatchEvent(ev("RazorPayKeyAck"), msg({{"AppKeyID", "rzp_key"}}));
  EXPECT_EQ(rig.gt.razorPayKey, "rzp_key");
  EXPECT_EQ(rig.gt.razorPayAmount, 0);
  ASSERT_TRUE(rig.waitForFrames("Client2ProxyReqRazorPayOrderID", 1));
  Value order = rig.received("Client2ProxyReqRazorPayOrderID")[0];
  // The number 250 goes out as text.
  EXPECT_EQ(order.get("Amount").asText(), "250");
  EXPECT_EQ(order.get("Currency").asText(), "INR");
  EXPECT_EQ(order.get("UserID").asInteger(), 4);

  // A refused order must not start the payment, even though it carries an order ID.
  rig.bus.dispatchEvent(ev("RazorPayOrderIDAck"), msg({{"Ret", 1}, {"OrderID", "o1"}}));
  EXPECT_FALSE(rig.called("startKZRazorpay:o1:250"));
  rig.bus.dispatchEvent(ev("RazorPayOrderIDAck"),
                        msg({{"Ret", 0}, {"OrderID", "o2"}, {"Amount", "250"}, {"Currency", "INR"}}));
  EXPECT_TRUE(rig.called("startKZRazorpay:o2:250"));
}

// One table holds wrong kinds for fields of many handlers, such as text for a number or a list for
// text. No handler may throw on it, and each has to log at least one line over the two dispatches.
TEST(HandlerBadInput, FieldsOfTheWrongKindUseDefaultsWithOneLogLine) {
  SessionRig rig;
  Value junk = Value::list({1, 2});
  const char* keys[] = {"MoblieLoginAck",       "TokenLoginAck",  "LoginServerAck",    "EnterRoomAck",
                        "KickOutUser",          "PushSysMsg",     "PushGoldChangeAck", "PushModityHead",
                        "GetTokenAck",          "PushSysMain",    "RebateInfoAck",     "TimeAck",
                        "PushInGame",           "TransWebMsg",    "GetBalanceAck",     "GetGameCountAck",
                        "GetCumulativeDaysAck", "RazorPayKeyAck", "RazorPayOrderIDAck"};
  for (const char* key : keys) {
    const std::size_t before = rig.log.lines.size();
    Value bad = msg({{"Ret", "zero"},
                     {"Res", junk},
                     {"userInfo", 5},
                     {"GameID", "x"},
                     {"Content", 3},
                     {"Msg", junk},
                     {"NewGold", junk},
                     {"Timestamp", "t"},
                     {"DaliyConfig", 1},
                     {"AppKeyID", 9}});
    rig.bus.dispatchEvent(ev(key), bad);
    // The argument itself can also be something other than a table, so handlers cannot assume they
    // may look up fields in it.
    rig.bus.dispatchEvent(ev(key), Value("not a table"));
    EXPECT_GT(rig.log.lines.size(), before) << key;
  }
  EXPECT_TRUE(rig.log.contains("bad message, defaults used for"));
}

}  // namespace
}  // namespace felt
