/*
 * Turns server answers, which arrive as events on the bus, into session state, stored login data,
 * follow-up requests and scene changes. The constructor registers the handlers and the destructor
 * removes them, so their callbacks can hold a plain this. A phone login takes two steps: the first
 * answer brings a token, a module update runs, and the token goes out through CCManager for a
 * second answer. Both handlers that complete a login call sessionStart, which fills userInfo,
 * before closingRequests, which reads the user id from it.
 */
#include "session/controller.h"

#include <cmath>
#include <span>

#include "core/event_bus.h"
#include "core/global_state.h"
#include "core/saved_login.h"
#include "engine/director.h"
#include "net/cc_game_socket.h"
#include "net/message_dump.h"
#include "platform/user_default.h"
#include "session/cc_manager.h"
#include "session/hook_calls.h"
#include "session/msg_fields.h"
#include "session/net_manager.h"
#include "util/language_string.h"

namespace felt {

namespace {

Value msgEvent(const char* key) {
  return Value(eventName(MsgEvents(), key));
}

// Prefix "error:", code 12 and text "full" give "error:12 full".
std::string failureDetail(const char* prefix, std::int64_t code, const std::string& text) {
  return prefix + std::to_string(code) + " " + text;
}

}  // namespace

Controller::Controller(SessionServices& services, NetManager& net, CCManager& manager)
    : s_(services), net_(net), manager_(manager), language_(services.language) {
  registerListeners();
}

Controller::~Controller() {
  if (scheduleReqTime != 0) s_.scheduler.unscheduleScriptEntry(scheduleReqTime);
  s_.bus.removeTargetAllEventListener(this);
}

// Taking the method as a template argument gives each one its own methodId, which identifies the
// entry together with this; the shared target lets the destructor remove them in one call. An
// event without arguments reaches the method as a nil Value, and arguments after the first are
// dropped.
template <auto Method>
void Controller::listen(const Value& eventName) {
  s_.bus.registerEventListener(
      eventName,
      ListenerEntry{{this, methodId<Method>()}, {}, [this](const Value& name, std::span<const Value> args) {
                      (this->*Method)(name, args.empty() ? Value() : args[0]);
                    }});
}

void Controller::registerListeners() {
  listen<&Controller::onMoblieLoginAck>(msgEvent("MoblieLoginAck"));
  listen<&Controller::onTokenLoginAck>(msgEvent("TokenLoginAck"));
  listen<&Controller::onLoginServer>(msgEvent("LoginServerAck"));
  listen<&Controller::onEnterRoom>(msgEvent("EnterRoomAck"));
  listen<&Controller::onKickOutUser>(msgEvent("KickOutUser"));
  listen<&Controller::onPushSysMsg>(msgEvent("PushSysMsg"));
  listen<&Controller::onPushGoldChange>(msgEvent("PushGoldChangeAck"));
  listen<&Controller::onPushModityHead>(msgEvent("PushModityHead"));
  listen<&Controller::onGetTokenAck>(msgEvent("GetTokenAck"));
  listen<&Controller::onPushSysMain>(msgEvent("PushSysMain"));
  listen<&Controller::onRebateInfo>(msgEvent("RebateInfoAck"));
  // This name and SocketClosed are plain texts, not looked up through MsgEvents, so they must
  // match the dispatcher's text exactly.
  listen<&Controller::onNetWorkBreak>(Value("NetWorkBreak"));
  listen<&Controller::onTimeAck>(msgEvent("TimeAck"));
  listen<&Controller::onSocketClosed>(Value("SocketClosed"));
  listen<&Controller::onPushInGame>(msgEvent("PushInGame"));
  listen<&Controller::onTransWebMsg>(msgEvent("TransWebMsg"));
  listen<&Controller::onGetBalanceAck>(msgEvent("GetBalanceAck"));
  listen<&Controller::onGetGameCountAck>(msgEvent("GetGameCountAck"));
  listen<&Controller::onGetCumulativeDaysAck>(msgEvent("GetCumulativeDaysAck"));
  listen<&Controller::onRazorPayKeyAck>(msgEvent("RazorPayKeyAck"));
  listen<&Controller::onRazorPayOrderIDAck>(msgEvent("RazorPayOrderIDAck"));
}

// Gives 0 while userInfo has no UserID, so a request built from it does not carry nil.
Value Controller::userId() const {
  Value id = s_.gt.userInfo.get("UserID");
  return id.isNil() ? Value(0) : id;
}

void Controller::click(const Value& clickId, std::int64_t count, const std::string& detail) {
  callHook(s_.log, "sendClicksData", s_.hooks.sendClicksData, clickId, count, detail);
}

void Controller::publishUi(const char* key, const Value& arg) {
  s_.bus.dispatchEvent(Value(eventName(UI_MsgEvents(), key)), arg);
}

bool Controller::runningSceneHasChild(const std::string& name) const {
  Scene* scene = s_.director.getRunningScene();
  return scene && scene->getChildByName(name) != nullptr;
}

void Controller::trackFirstLogin() {
  callHook(s_.log, "doAppsFlyerTrackEvent", s_.hooks.doAppsFlyerTrackEvent,
           "FirstLogin_" + std::to_string(s_.gt.channelId), std::string("userLogin:1"));
}

void Controller::sessionStart(const Value& msgTbl) {
  MsgFields f(msgTbl, "session start", s_.log);
  // userId reads this table, so it is replaced before the socket and the simulator report below
  // ask for the id.
  s_.gt.userInfo = f.table("userInfo");
  f.done();

  // A missing socket client is logged and the rest of the session start still runs.
  if (CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr) {
    socket->setPlayerUUID(userId().toText());
    socket->setIsStartGame(true);
    socket->setIsCloseHeartBeat(false);
  } else {
    s_.log.line("session start: no socket client");
  }
  callHook(s_.log, "updateSeviceNumber", s_.hooks.updateSeviceNumber);
  sendReqTime();

  // Stays empty unless getIsSimulator answers true; the report goes out either way.
  std::string simulator;
  if (hookFlag(s_.hooks.getIsSimulator)) {
    simulator = "brand:" + hookText(s_.hooks.getDeviceBrand) + ", Model:" + hookText(s_.hooks.getSystemModel);
  }
  Value report = Value::table();
  report.set("UserID", userId());
  report.set("Simulator", simulator);
  net_.sendReqPushSimulator(report);

  callHook(s_.log, "getLocationByGoogleApi", s_.hooks.getLocationByGoogleApi);
  callHook(s_.log, "getShopViewConfig", s_.hooks.getShopViewConfig);
  callHook(s_.log, "getBankConfig", s_.hooks.getBankConfig);
}

// The address in use at a successful login becomes the one changeAddressAfterFailure can go back
// to, and its count of changes starts anew.
void Controller::saveLoginAddress() {
  const AddressRecord address = s_.gt.LoginServer.value_or(AddressRecord{});
  s_.store.setStringForKey(SaveKeyDef::SAVE_ServerIP, address.ip);
  s_.store.setStringForKey(SaveKeyDef::SAVE_ServerPort, address.port);
  s_.gt.changeIpCount = 0;
  s_.log.line("saved login address " + s_.store.getStringForKey(SaveKeyDef::SAVE_ServerIP) + ":" +
              s_.store.getStringForKey(SaveKeyDef::SAVE_ServerPort));
}

void Controller::closingRequests() {
  Value balance = Value::table();
  balance.set("UserID", userId());
  net_.sendReqGetBalance(balance);
  reqAllGameCount();
}

void Controller::onMoblieLoginAck(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onMoblieLoginAck", s_.log);
  // A missing Ret reads as -1 and takes the failure path, so success has to be stated by the
  // server.
  const std::int64_t ret = f.integer("Ret", -1);
  const std::string token = f.text("Token");
  const bool firstTime = f.boolean("FirstTime");
  f.done();

  if (ret != 0) {
    const std::string text = net_.errorText(ret).value_or("");
    if (CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr) socket->close(true);
    callHook(s_.log, "removeLoadingTips", s_.ui.removeLoadingTips);
    callHook(s_.log, "Messageage", s_.ui.Messageage, text);
    click(100005010, 0, failureDetail("error:", ret, text.empty() ? "unknown error" : text));
    return;
  }
  click(1000050, 1, "");
  // Stored before the update starts, so the token is kept even if the update does not call back.
  SavedLogin(s_.store, s_.log).saveClientToken(token);
  if (firstTime) trackFirstLogin();

  CCManager& manager = manager_;
  // The callback owns a copy of the token and refers to the manager instead of this controller, so
  // the manager must be alive when the update calls back.
  callHook(s_.log, "runModuleUpdate", s_.hooks.runModuleUpdate, std::string("main,hall"), [&manager, token] {
    Value body = Value::table();
    body.set("Token", token);
    // Going through the manager instead of net_ makes this the request that reLogin repeats.
    manager.sendTokenLogin(body);
  });
}

void Controller::onTokenLoginAck(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onTokenLoginAck", s_.log);
  const std::int64_t ret = f.integer("Ret", -1);
  if (ret != 0) {
    f.done();
    const std::string text = net_.errorText(ret).value_or("unknown error:" + std::to_string(ret));
    SavedLogin(s_.store, s_.log).clearLoginInfo();
    callHook(s_.log, "delayMessageText", s_.ui.delayMessageText, text, 0.5);
    if (CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr) socket->replaceToLogin();
    click(100005210, 0, failureDetail("error:", ret, text));
    callHook(s_.log, "removeLoadingTips", s_.ui.removeLoadingTips);
    return;
  }
  // Finished before sessionStart, which opens its own MsgFields on the same message to read
  // userInfo.
  f.done();
  click(1000052, 1, "");
  // This type makes reLogin take its token path and read the stored token.
  SavedLogin(s_.store, s_.log).saveLastLoginType(LOGINTYPE::Mobile);
  sessionStart(msgTbl);
  saveLoginAddress();
  closingRequests();
}

void Controller::onGetTokenAck(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onGetTokenAck", s_.log);
  const std::int64_t res = f.integer("Res", -1);
  const std::string token = f.text("Token");
  f.done();
  // A refusal leaves the stored token as it was. This answer carries its code in Res, where the
  // login answers use Ret.
  if (res != 0) {
    callHook(s_.log, "Messageage", s_.ui.Messageage, net_.errorText(res).value_or(""));
    return;
  }
  SavedLogin(s_.store, s_.log).saveClientToken(token);
}

void Controller::onLoginServer(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onLoginServer", s_.log);
  const std::int64_t ret = f.integer("Ret", -1);
  // The short circuit reads FirstTime from a successful answer and does not ask a refusal for it.
  const bool firstTime = ret == 0 && f.boolean("FirstTime");
  f.done();
  GlobalState& gt = s_.gt;

  if (ret != 0) {
    const std::string text = net_.errorText(ret).value_or(LanguageString::lookup(language_, "unknown_error") +
                                                          std::to_string(ret));
    // An expired token would be refused again, so the stored token, open id and expiry are
    // overwritten. Other errors leave them in place, since they do not show that the token has run
    // out.
    if (ret == TokenExpireId && gt.loginType == LOGINTYPE::FaceBook) {
      s_.store.setStringForKey(SaveKeyDef::SAVE_FBTOKEN, "");
      s_.store.setStringForKey(SaveKeyDef::SAVE_FBOPENID, "");
      s_.store.setStringForKey(SaveKeyDef::SAVE_FBEXPIRES, "");
    }
    callHook(s_.log, "Messageage", s_.ui.Messageage, text);
    click(100000110, 0, failureDetail("error:", ret, text));
    if (CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr) socket->close(true);
    callHook(s_.log, "removeLoadingTips", s_.ui.removeLoadingTips);
    return;
  }

  click(1000001, 1, "");
  // The login type decides what is stored for a later login; a type outside these three changes
  // nothing here. Account is the one case of the three that records no last login type.
  switch (gt.loginType) {
    case LOGINTYPE::Account:
      s_.store.setStringForKey(SaveKeyDef::SAVE_USERNAME, "");
      s_.store.setStringForKey(SaveKeyDef::SAVE_PASSWORD, "");
      SavedLogin(s_.store, s_.log).clearLoginInfo();
      break;
    case LOGINTYPE::FaceBook:
      s_.store.setStringForKey(SaveKeyDef::SAVE_FBTOKEN, gt.token);
      s_.store.setStringForKey(SaveKeyDef::SAVE_FBOPENID, gt.openId);
      s_.store.setStringForKey(SaveKeyDef::SAVE_FBEXPIRES, gt.expires);
      SavedLogin(s_.store, s_.log).saveLastLoginType(LOGINTYPE::FaceBook);
      break;
    case LOGINTYPE::Mobile:
      SavedLogin(s_.store, s_.log).saveLastLoginType(LOGINTYPE::Mobile);
      break;
    default:
      break;
  }
  saveLoginAddress();
  sessionStart(msgTbl);
  if (firstTime) trackFirstLogin();
  closingRequests();
}

void Controller::onPushInGame(const Value&, const Value& msgTbl) {
  MsgFields f(msgTbl, "onPushInGame", s_.log);
  const std::int64_t gameId = f.integer("GameID", -1);
  f.done();
  callHook(s_.log, "removeLoadingTips", s_.ui.removeLoadingTips);
  s_.log.line("onPushInGame GameID " + std::to_string(gameId));
  click(1009999, 1,
        "resVersion:" + s_.gt.resVersion.value_or("") + " Ver:" + hookText(s_.hooks.getClientVersion) +
            " channelId:" + std::to_string(s_.gt.channelId));
  // For a game id that getIsEnterMainScene turns down, the handler ends here, with the loading tip
  // removed and the first click sent.
  if (!getIsEnterMainScene(gameId)) return;

  click(1000063, 1, "");
  // An unset hook and a hook that answers false are treated alike: the problem is logged and the
  // request below can still go out.
  if (!s_.modules.showScene || !s_.modules.showScene(kMainSceneModule, Value())) {
    s_.log.line("onPushInGame: the main scene module is missing");
  }
  if (!s_.gt.googlePlayApk) {
    // Raised before the request leaves, so it is already set when the answer arrives.
    isReqGetCumulativeDays = true;
    Value body = Value::table();
    body.set("UserID", userId());
    net_.sendReqGetCumulativeDays(body);
  }
}

void Controller::onEnterRoom(const Value&, const Value& msgTbl) {
  s_.log.line("onEnterRoom " + dumpMessage(msgTbl));
  callHook(s_.log, "removeLoadingTips", s_.ui.removeLoadingTips);
  MsgFields f(msgTbl, "onEnterRoom", s_.log);
  const std::int64_t ret = f.integer("Ret", -1);
  // Codes 0 and 8 both lead on to the play scene; a missing Ret reads as -1 and counts as a
  // failure.
  if (ret != 0 && ret != 8) {
    const std::string gameId = std::to_string(f.integer("GameID"));
    const std::string productId = std::to_string(f.integer("ProdcutID"));
    f.done();
    const std::string text = net_.errorText(ret).value_or("");
    callHook(s_.log, "Messageage", s_.ui.Messageage, text);
    // The click id is joined as text, not added up: GameID 12 and ProdcutID 3 give "12330".
    click(Value(gameId + productId + "30"), 0,
          failureDetail("error :", ret, text.empty() ? "unknown error" : text));
    return;
  }
  f.done();
  Scene* scene = s_.director.getRunningScene();
  // Another answer during a running play scene must not build a second one. With no running scene
  // the handler goes on and creates it.
  if (scene && scene->getClassName() == "PlaySceneBase") return;
  if (!s_.modules.showScene || !s_.modules.showScene(kCreatePlaySceneModule, msgTbl)) {
    s_.log.line("onEnterRoom: the play scene module is missing");
  }
}

void Controller::getLocation() {
  if (hookText(s_.hooks.getClientVersion) < "1.0.8") return;
  s_.scheduler.scheduleOnce(
      [this](float) {
        // Checked when the timer fires, one second after the call, so a permission granted in
        // between counts. Without the checkPermission hook setLocation is not called.
        if (s_.hooks.checkPermission && s_.hooks.checkPermission("android.permission.ACCESS_FINE_LOCATION")) {
          callHook(s_.log, "setLocation", s_.hooks.setLocation);
        }
      },
      1.0f);
}

}  // namespace felt
