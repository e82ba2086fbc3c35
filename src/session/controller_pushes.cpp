/*
 * Handles what the server sends during a running session: handlers read the message with
 * fallbacks, store results in the shared gt state, then publish a UI event, call a hook or send a
 * follow-up request. Some flows span several methods. A payment goes from the key answer to an
 * order request and from the order answer to the payment sheet. Time synchronisation runs from
 * sendReqTime through a repeating request to onTimeAck, which ends it once the clock difference
 * has settled. Network loss ends the same timer through stopSheduleReqTime.
 */
#include <fmt/format.h>

#include <cmath>

#include "base/json.h"
#include "core/event_bus.h"
#include "core/global_state.h"
#include "core/saved_login.h"
#include "engine/director.h"
#include "net/cc_game_socket.h"
#include "platform/clock.h"
#include "platform/user_default.h"
#include "session/controller.h"
#include "session/hook_calls.h"
#include "session/msg_fields.h"
#include "session/net_manager.h"
#include "util/language_string.h"

namespace felt {

namespace {

// Interval handed to the scheduler for the repeating time request.
constexpr double kTimeSyncPeriod = 3.0;
// Value timeSameTimes must have reached before a further matching answer stops the timer.
constexpr int kTimeMatchesToStop = 3;
// Fixed length of the bonus list, and the upper limit of prices taken from one message.
constexpr std::size_t kShopButtons = 6;

// An amount as the server takes it: whole amounts without a fraction.
std::string amountText(double amount) {
  // Below 9.0e15 a double still holds each whole number exactly and the cast to 64 bits fits. So
  // 250.0 gives "250", while 99.5, huge values and non-finite ones go to the general format below.
  if (std::isfinite(amount) && amount == std::floor(amount) && std::fabs(amount) < 9.0e15) {
    return std::to_string(static_cast<std::int64_t>(amount));
  }
  return fmt::format("{}", amount);
}

// Amounts the server sends as integers stay integers in the tables the
// scenes read, so they print without a fraction.
Value amountValue(double amount) {
  // Same test as in amountText, so an amount is treated as whole in both: 250.0 is stored as the
  // integer 250, 99.5 stays a double.
  if (std::isfinite(amount) && amount == std::floor(amount) && std::fabs(amount) < 9.0e15) {
    return Value(static_cast<std::int64_t>(amount));
  }
  return Value(amount);
}

// A number or a text: what a pushed time, bonus or channel code may be.
bool isScalar(const Value& v) {
  return v.isNumber() || v.isText();
}

// A number, or a text holding one.
std::optional<double> numeric(const Value& v) {
  if (v.isNumber()) return v.asNumber();
  if (v.isText()) return numberFromText(v.asText());
  return std::nullopt;
}

}  // namespace

void Controller::onRazorPayKeyAck(const Value&, const Value& msgTbl) {
  Value keyId = msgTbl.get("AppKeyID");
  // Nothing is changed without a usable key, so a waiting amount stays in gt for a later key
  // answer.
  if (!keyId.isText() || keyId.asText().empty()) {
    s_.log.line("onRazorPayKeyAck: no AppKeyID");
    return;
  }
  // Stored before the order is requested, because onRazorPayOrderIDAck takes the key for the sheet
  // from gt.
  s_.gt.razorPayKey = keyId.asText();
  // An amount above zero means a payment is waiting for this key. It is set back to 0 after the
  // request, so another key answer does not order the same payment again.
  if (s_.gt.razorPayAmount > 0) {
    Value body = Value::table();
    body.set("UserID", userId());
    body.set("Amount", amountText(s_.gt.razorPayAmount));
    body.set("Currency", "INR");
    net_.sendReqRazorPayOrderID(body);
    s_.gt.razorPayAmount = 0;
  }
}

void Controller::onRazorPayOrderIDAck(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onRazorPayOrderIDAck", s_.log);
  // A missing or unreadable Ret reads as -1 and is treated as a refusal, so no sheet opens without
  // an explicit 0.
  const std::int64_t ret = f.integer("Ret", -1);
  if (ret != 0) {
    f.done();
    s_.log.line("onRazorPayOrderIDAck: order refused, Ret " + std::to_string(ret));
    return;
  }
  RazorpaySheet sheet;
  sheet.key = s_.gt.razorPayKey;
  sheet.merchantName = s_.razorpayMerchantName;
  sheet.description = "Stable Loan Fee";
  sheet.logoUrl = s_.razorpayLogoUrl;
  sheet.orderId = f.text("OrderID");
  sheet.themeColor = "#3399cc";
  sheet.currency = f.text("Currency");
  Value amount = msgTbl.get("Amount");
  // The sheet wants text, while the server may send a number: 500.0 becomes "500", and a text is
  // passed on as it came.
  sheet.amount = amount.isNumber() ? amountText(amount.asNumber()) : amount.asText();
  f.done();
  // The callback captures the log sink alone and not the controller, so only the sink has to
  // outlive the payment sheet.
  LineSink& log = s_.log;
  sheet.onResult = [&log](const std::string& result) { log.line("startKZRazorpay result " + result); };
  callHook(s_.log, "startKZRazorpay", s_.hooks.startKZRazorpay, std::move(sheet));
}

// Sends one request per listed game without waiting for answers. The answers carry their own
// GameID, by which onGetGameCountAck picks the counter, so their order does not matter.
void Controller::reqAllGameCount() {
  for (int game : {GameID::Poker, GameID::Rummy, GameID::ThreeCard, GameID::RummyPool, GameID::Treasure,
                   GameID::DealeRummy, GameID::TenRummy}) {
    Value body = Value::table();
    body.set("UserID", userId());
    body.set("GameID", game);
    net_.sendReqGetGameCount(body);
  }
}

void Controller::onGetGameCountAck(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onGetGameCountAck", s_.log);
  const std::int64_t game = f.integer("GameID");
  // A missing count reads as 0 and overwrites the stored one; done() reports it in the log.
  const int count = static_cast<int>(f.integer("GameCount"));
  f.done();
  GlobalState& gt = s_.gt;
  switch (game) {
    case GameID::ThreeCard:
      gt.threeCardGameCount = count;
      break;
    case GameID::Poker:
      gt.pokerGameCount = count;
      break;
    case GameID::Rummy:
      gt.rummyGameCount = count;
      break;
    case GameID::RummyPool:
      gt.rummyPoolGameCount = count;
      break;
    case GameID::DealeRummy:
      gt.dealeRummyGameCount = count;
      break;
    case GameID::Treasure:
      gt.treasureGameCount = count;
      break;
    default:
      return;
  }
  s_.log.line(fmt::format("onGetGameCountAck game {} count {}", game, count));
}

void Controller::onGetBalanceAck(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onGetBalanceAck", s_.log);
  // Only an explicit 0 counts as success. With the default of -1, a message without Res takes the
  // error path and leaves the stored balances untouched.
  const std::int64_t res = f.integer("Res", -1);
  if (res != 0) {
    f.done();
    // A code without an entry in the active error table shows an empty text.
    callHook(s_.log, "Messageage", s_.ui.Messageage, net_.errorText(res).value_or(""));
    return;
  }
  GlobalState& gt = s_.gt;
  gt.depositGold = f.number("DepositGold");
  gt.canWithDrawGold = f.number("CanWithDrawGold");
  gt.totalGold = f.number("ToalGold");
  f.done();
  publishUi("GetBalanceAck", msgTbl);
  // Written before RefreshGold goes out, so that listeners of that event find the new total in
  // userInfo.
  gt.userInfo.set("GoldCoin", amountValue(gt.totalGold));
  publishUi("RefreshGold", Value::table());
}

void Controller::onTransWebMsg(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onTransWebMsg", s_.log);
  const std::string content = f.text("Content");
  s_.log.line("onTransWebMsg UserID " + msgTbl.get("UserID").toText() + " Content " + content);
  f.done();
  std::string error;
  std::optional<Value> parsed = parseJson(content, &error);
  // Both failures end here: text that does not parse, and valid JSON that is not a table, such as
  // a bare number. The log line tells them apart.
  if (!parsed || !parsed->isTable()) {
    s_.log.line("onTransWebMsg: Content is not a JSON object: " +
                (parsed ? std::string("not an object") : error));
    return;
  }
  // A null key means the content was fully dealt with or ignored, and no UI event follows.
  // Otherwise listeners get the original message, not the parsed content.
  if (const char* uiEvent = handleTransWebContent(*parsed)) publishUi(uiEvent, msgTbl);
}

// Chooses by dataType: 1 updates the shop offer, 2 the withdraw and pay channels, 3 asks for a
// fresh balance. The result is the UI event key for onTransWebMsg to publish, or null for none.
const char* Controller::handleTransWebContent(const Value& content) {
  GlobalState& gt = s_.gt;
  const Value type = content.get("dataType");
  // A type that is not a number becomes 0, which matches no branch and ends in the log line at the
  // bottom.
  const std::int64_t dataType = type.isNumber() ? type.asInteger() : 0;
  const Value data = content.get("data");

  if (dataType == 1) {
    // Times and bonuses as they came; the shop view reads them.
    if (const Value start = data.get("starTime"); isScalar(start)) gt.shopActiveStartTime = start;
    if (const Value end = data.get("endTime"); isScalar(end)) gt.shopActiveEndTime = end;
    // The list starts as six zeros and replaces the old one as a whole. A config of three entries
    // gives three bonuses and three zeros; without a config, earlier bonuses do not survive.
    std::vector<Value> bonuses(kShopButtons, Value(0));
    if (const Table* config = data.get("config").asTable()) {
      const std::size_t n = std::min(config->length(), kShopButtons);
      for (std::size_t i = 0; i < n; ++i) {
        // Message tables count from 1 and the vector from 0, hence i + 1. An entry of another kind
        // leaves the 0 in its place.
        if (const Value bonus = config->get(Value(i + 1)); isScalar(bonus)) bonuses[i] = bonus;
      }
    }
    gt.shopActiveAddList = bonuses;
    if (const Table* costs = data.get("costList").asTable()) {
      // Prices, unlike bonuses, are updated in place: an entry without a readable number keeps its
      // old price, and the list never grows beyond its present size.
      for (std::size_t i = 0; i < kShopButtons && i < gt.shopCostList.size(); ++i) {
        if (std::optional<double> price = numeric(costs->get(Value(i + 1)))) gt.shopCostList[i] = *price;
      }
    }
    return "TransWebMsg";
  }
  if (dataType == 2) {
    // The channel id must come as text equal to this client's own number, for instance "12" for
    // 12. An id sent as a number is ignored like a foreign one.
    if (!data.isTable() || !data.get("channel_id").isText() ||
        data.get("channel_id").asText() != std::to_string(gt.channelId)) {
      s_.log.line("onTransWebMsg: channel data for another channel, ignored");
      return nullptr;
    }
    // The codes as they came; only the old-client adjustment reads them.
    if (const Value way = data.get("withdraw_status"); isScalar(way)) gt.withdrawWay = way;
    if (const Value withdraw = data.get("withdraw_type"); isScalar(withdraw)) gt.withdrawChannel = withdraw;
    if (const Value pay = data.get("pay_type"); isScalar(pay)) gt.payChannel = pay;
    // Reads the stored value rather than the message's, so the adjustment for older clients also
    // applies when this message brought no usable pay_type.
    const std::optional<double> pay = numeric(gt.payChannel);
    if (pay && (*pay == 8 || *pay == 13) && hookText(s_.hooks.getClientVersion) < "1.1.2") gt.payChannel = 6;
    return "WithdrawTransWebMsg";
  }
  if (dataType == 3) {
    const std::optional<double> who = numeric(content.get("userId"));
    const std::optional<double> me = numeric(userId());
    // Compared as numbers, so the text "1001" and the integer 1001 are the same user. If either
    // side holds no number, no balance is requested.
    if (who && me && *who == *me) {
      Value body = Value::table();
      body.set("UserID", userId());
      net_.sendReqGetBalance(body);
    }
    return nullptr;
  }
  s_.log.line("onTransWebMsg: unknown dataType " + type.toText());
  return nullptr;
}

void Controller::onKickOutUser(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onKickOutUser", s_.log);
  const std::int64_t reason = f.integer("Reason");
  f.done();
  // Any reason other than 1, including a missing one, shows the IllegalUser text.
  const std::string text = net_.tip(reason == 1 ? "ChangeDevice" : "IllegalUser");
  // The saved login is cleared before the socket client is told to go back to the login.
  SavedLogin(s_.store, s_.log).clearLoginInfo();
  callHook(s_.log, "delayMessageText", s_.ui.delayMessageText, text, 0.8);
  if (CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr) socket->replaceToLogin();
}

void Controller::onPushSysMsg(const Value&, const Value& msgTbl) {
  const Value msg = msgTbl.get("Msg");
  if (msg.isText() && !msg.asText().empty()) {
    std::optional<Value> parsed = parseJson(msg.asText());
    const Value member = parsed && parsed->isTable() ? parsed->get("MSG") : Value();
    // The marquee text may come wrapped or plain: {"MSG":"Hello"} gives Hello, while text that is
    // no JSON object, or has no text under MSG, is shown whole. A nil or empty Msg keeps the
    // previous marquee, yet the event below is still published.
    s_.gt.pmdMsg = member.isText() ? member.asText() : msg.asText();
  } else if (!msg.isNil() && !msg.isText()) {
    s_.log.line("onPushSysMsg: Msg of wrong kind, marquee unchanged");
  }
  publishUi("PushSysMsg", msgTbl);
}

void Controller::onPushGoldChange(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onPushGoldChange", s_.log);
  const double gold = f.number("NewGold");
  f.done();
  s_.gt.userInfo.set("GoldCoin", amountValue(gold));
  publishUi("PushGoldChange", msgTbl);
}

void Controller::onPushModityHead(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onPushModityHead", s_.log);
  const std::string url = f.text("NewHeadUrl");
  f.done();
  s_.log.line("onPushModityHead " + url);
  s_.gt.userInfo.set("HeaderURL", url);
  publishUi("PushModityHead", msgTbl);
}

void Controller::onPushSysMain(const Value&, const Value& msgTbl) {
  s_.log.line("onPushSysMain: maintenance notice");
  publishUi("PushSysMain", msgTbl);
}

void Controller::onRebateInfo(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onRebateInfo", s_.log);
  const std::int64_t ret = f.integer("Ret", -1);
  if (ret != 0) {
    f.done();
    callHook(s_.log, "Messageage", s_.ui.Messageage,
             LanguageString::lookup(language_, "rebateInfo_error") + std::to_string(ret));
    return;
  }
  // Takes a number or a numeric text, so "12.0" is stored as the integer 12. Anything else becomes
  // 0 without a log line, since this read bypasses MsgFields.
  s_.gt.TotalRebate = amountValue(numeric(msgTbl.get("TotalRebate")).value_or(0));
  f.done();
  publishUi("RebateInfoAck", msgTbl);
}

void Controller::onNetWorkBreak(const Value&, const Value&) {
  // Time requests are pointless without a connection, so the timer ends before the UI is tidied
  // up.
  stopSheduleReqTime();
  callHook(s_.log, "removeLoadingTips", s_.ui.removeLoadingTips);
  if (Scene* scene = s_.director.getRunningScene()) {
    if (Node* loading = scene->getChildByName("LoadingUI")) loading->removeFromParent();
  }
  // Repeated break events would otherwise stack several popups; the one already on screen is left
  // alone.
  if (runningSceneHasChild("CommonPopup")) return;

  SessionPopup popup;
  popup.text = net_.tip("ConServerFail");
  popup.middleButtonText = "Retry";
  // Runs when the button is pressed, so the controller must still exist then. The socket client is
  // looked up at that moment, not when the popup is built.
  popup.onMiddle = [this] {
    callHook(s_.log, "showLoadingTips", s_.ui.showLoadingTips, std::string());
    CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr;
    if (!socket) return;
    const AddressRecord address = s_.gt.LoginServer.value_or(AddressRecord{});
    // The relogin is sent only after the connection succeeded. A failed attempt does not retry by
    // itself, and the socket client must live until this callback has run.
    socket->beginConnect(address.ip, Value(address.port), [this, socket](bool ok) {
      if (ok) {
        socket->SendRelogin();
      } else {
        s_.log.line("onNetWorkBreak: retry failed, waiting for the next NetWorkBreak");
      }
    });
  };
  callHook(s_.log, "showCommonPopup", s_.ui.showCommonPopup, std::move(popup));
}

void Controller::sendReqTime() {
  // A second start would leave the first timer running for ever.
  stopSheduleReqTime();
  // Difference and counter start afresh with each run, so matches from an earlier synchronisation
  // cannot end this one early.
  s_.gt.timeDifference = 0;
  timeSameTimes = 0;
  scheduleReqTime = s_.scheduler.scheduleScriptFunc(
      [this](float) {
        Value body = Value::table();
        body.set("UserID", userId());
        net_.sendReqTime(body);
      },
      static_cast<float>(kTimeSyncPeriod), false);
}

void Controller::stopSheduleReqTime() {
  // A handle of 0 means no timer is running. Together with the reset below, this makes repeated
  // calls harmless, which matters because several handlers call this without checking.
  if (scheduleReqTime == 0) return;
  s_.log.line("stopSheduleReqTime");
  s_.scheduler.unscheduleScriptEntry(scheduleReqTime);
  scheduleReqTime = 0;
}

void Controller::onTimeAck(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onTimeAck", s_.log);
  const std::int64_t ret = f.integer("Ret", -1);
  // An early return needs no done(): the destructor of the field reader writes any pending
  // problems.
  if (ret != 0) return;
  const std::int64_t serverTime = f.integer("Timestamp");
  f.done();
  // Cut to whole seconds so that fractions do not make equal differences look different. A clock
  // of 1005.8 and a server time of 1003 give 1005 - 1003 = 2.
  curTimestamp = static_cast<std::int64_t>(std::floor(s_.clock.now()));
  const double d = static_cast<double>(curTimestamp - serverTime);
  if (d == s_.gt.timeDifference.value_or(0)) {
    // Tested before the increment: three matches raise the counter from 0 to 3, and the fourth
    // stops the timer. A differing answer stores the new difference and leaves the counter as it
    // is.
    if (timeSameTimes == kTimeMatchesToStop) stopSheduleReqTime();
    timeSameTimes += 1;
  } else {
    s_.gt.timeDifference = d;
  }
}

void Controller::onSocketClosed(const Value&, const Value&) {
  stopSheduleReqTime();
  CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr;
  click(-1, 0, "CCGameSocket network error:" + (socket ? socket->getNetworkErrorEx() : std::string()));
}

void Controller::onGetCumulativeDaysAck(const Value&, const Value& msgTbl) {
  GlobalState& gt = s_.gt;
  if (gt.googlePlayApk) return;
  MsgFields f(msgTbl, "onGetCumulativeDaysAck", s_.log);
  // On failure the earlier sign-in data stays and no view is opened.
  if (f.integer("Ret", -1) != 0) return;

  const std::string config = f.text("DaliyConfig");
  std::string error;
  std::optional<Value> parsed = parseJson(config, &error);
  if (parsed && parsed->isTable()) {
    gt.DaliyConfig = *parsed;
  } else {
    s_.log.line("onGetCumulativeDaysAck: DaliyConfig is not a JSON object, an empty one is kept");
    gt.DaliyConfig = Value::table();
  }
  gt.TodayCheckIn = static_cast<int>(f.integer("TodayCheckIn"));
  gt.SignInDays = static_cast<int>(f.integer("Days", -1));
  f.done();

  // Set when someone asked for these data in order to open the activity view. Clearing it keeps
  // later answers from opening the view again.
  if (isReqGetCumulativeDays) {
    s_.bus.dispatchEvent(Value("ShowActivity"), Value::table());
    isReqGetCumulativeDays = false;
  }
  // The user id is part of the key, so accounts on one device keep separate records.
  const std::string key = "showSignInTime" + userId().toText();
  s_.log.line("showSignInTime " + s_.store.getStringForKey(key, "{}"));
  if (gt.TodayCheckIn == 0) {
    // The view is not requested twice while it is on screen, but the time of showing is recorded
    // in either case.
    if (!runningSceneHasChild("SignInView")) publishUi("ShowSignInView", Value::table());
    Value record = Value::table();
    record.set("showTime", static_cast<std::int64_t>(std::floor(s_.clock.now())));
    record.set("uid", userId());
    s_.store.setStringForKey(key, toJson(record));
  }
  publishUi("SignInRedPot", Value::table());
}

}  // namespace felt
