/*
 * Remembers the latest login request, opens the game socket, and picks another server address when
 * a connect fails. The three send methods store the message before passing it to NetManager, and
 * reLogin sends the stored message again. connectGameSocket finishes in a callback: success goes
 * to the caller, while failure shows a popup, tells the caller and then lets
 * changeAddressAfterFailure alter the shared LoginServer for later attempts. The controller writes
 * the saved address and resets the change counter once a login succeeds.
 */
#include "session/cc_manager.h"

#include "core/event_bus.h"
#include "core/global_state.h"
#include "core/saved_login.h"
#include "net/cc_game_socket.h"
#include "net/cc_package_define.h"
#include "platform/user_default.h"
#include "session/controller.h"
#include "session/hook_calls.h"
#include "session/net_manager.h"

namespace felt {

CCManager::CCManager(SessionServices& services, NetManager& net) : s_(services), net_(net) {
  resetData();
}

// Controller is incomplete in the header, and unique_ptr needs the full type to destroy it, so the
// destructor is defined here.
CCManager::~CCManager() = default;

// Leaves an existing controller alone, so a repeated call neither registers its listeners again
// nor loses its state.
void CCManager::resetData() {
  if (!Controller_) Controller_ = std::make_unique<Controller>(s_, net_, *this);
}

void CCManager::reLogin() {
  if (!reLoginMsgToSend_.isTable()) {
    s_.log.line("CCManager reLogin: no saved login message");
    return;
  }
  callHook(s_.log, "showLoadingTips", s_.ui.showLoadingTips, net_.tip("ReturningGame"));
  // The stored login type picks the request, not the method that first sent the message. For
  // Mobile the token comes from the store, since onGetTokenAck may have saved a newer one than the
  // remembered message holds.
  if (SavedLogin(s_.store, s_.log).getLastLoginType() == LOGINTYPE::Mobile) {
    reLoginMsgToSend_.set("Token", SavedLogin(s_.store, s_.log).getClientToken());
    net_.sendTokenLogin(reLoginMsgToSend_);
  } else {
    net_.sendReqLogin(reLoginMsgToSend_);
  }
}

bool CCManager::sendReqMoblieLogin(const Value& message) {
  // Stored before the send, so reLogin can repeat the request even when it could not be queued.
  reLoginMsgToSend_ = message;
  return net_.sendReqMoblieLogin(message);
}

bool CCManager::sendTokenLogin(const Value& message) {
  reLoginMsgToSend_ = message;
  return net_.sendTokenLogin(message);
}

bool CCManager::sendMobileLogin(const Value& message) {
  reLoginMsgToSend_ = message;
  return net_.sendReqLogin(message);
}

// Builds a new table on each call. The keys are not interchangeable with those of
// getLoginMessageBody: the text from getDeviceImei is clientMark here and ClientMark there.
Value CCManager::getMoblieLoginMessageBody() const {
  const SessionHooks& h = s_.hooks;
  Value body = Value::table();
  body.set("clientMark", hookText(h.getDeviceImei));
  body.set("modileNum", "");
  body.set("smsCode", "");
  body.set("platformType", 1);
  body.set("platform", hookInteger(h.getPlatformNumber));
  body.set("regChannel", s_.gt.channelId);
  body.set("version", hookText(h.getClientVersion));
  body.set("appVersion", 1000);
  body.set("Type", 0);
  body.set("RecommendedUID", 0);
  body.set("AppName", hookText(h.getAppName));
  return body;
}

Value CCManager::getLoginMessageBody() const {
  const SessionHooks& h = s_.hooks;
  Value body = Value::table();
  body.set("Origin", 1);
  body.set("ClientMark", hookText(h.getDeviceImei));
  body.set("modileNum", "");
  body.set("platformType", 1);
  body.set("platform", hookInteger(h.getPlatformNumber));
  body.set("regChannel", s_.gt.channelId);
  body.set("UserID", 0);
  body.set("Password", "");
  body.set("version", hookText(h.getClientVersion));
  body.set("appVersion", 1000);
  body.set("Type", 0);
  body.set("strAppID", hookText(h.getFacebookId));
  body.set("strSecret", hookText(h.getFacebookKey));
  body.set("strToken", "");
  body.set("strOpenID", "");
  body.set("RecommendedUID", 0);
  body.set("CheckVersion", 0);
  body.set("AppName", hookText(h.getAppName));
  body.set("PackageName", hookText(h.getPackageName));
  return body;
}

// Gives the fields starting values for the caller to overwrite. Amount starts as empty text, while
// UserID and Type start as the number 0.
Value CCManager::getWithDrawMessageBody() const {
  Value body = Value::table();
  body.set("UserID", 0);
  for (const char* field : {"Mail", "Amount", "Biz", "BankCardType"}) body.set(field, "");
  body.set("BankCode", "paytm.wallet.payout");
  for (const char* field : {"BankCardNo", "BankCardName", "CertType", "CertId", "Mobile", "CreditValid",
                            "CreditCvv", "BankProvince", "BankCity", "BankLineCode", "BankName", "Remark",
                            "FirstName", "LastName", "CardYear", "CardMonth"}) {
    body.set(field, "");
  }
  body.set("Type", 0);
  body.set("Currency", "IDR");
  body.set("PmId", "paytm.wallet.payout");
  return body;
}

void CCManager::connectGameSocket(const Value& loadingStr, std::function<void()> successFunc,
                                  std::function<void()> failFunc, const std::string& connectDesc,
                                  const Value&) {
  s_.log.line("connectGameSocket " + connectDesc);
  CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr;
  if (!socket) {
    s_.log.line("connectGameSocket: no socket client, nothing to connect");
    if (failFunc) failFunc();
    return;
  }
  socket->close(true);
  callHook(s_.log, "showLoadingTips", s_.ui.showLoadingTips, loadingStr.isText() ? loadingStr.asText() : "");

  // The loading tip stays on screen while the connect runs; the loop goes on.
  const AddressRecord address = s_.gt.LoginServer.value_or(AddressRecord{});
  // The callback keeps this and socket as plain pointers, so both must outlive the connect.
  socket->beginConnect(
      address.ip, Value(address.port),
      [this, socket, successFunc = std::move(successFunc), failFunc = std::move(failFunc)](bool ok) {
        // On success the loading tip stays up; a later answer handler of the controller, such as
        // onPushInGame, takes it down.
        if (ok) {
          if (successFunc) successFunc();
          return;
        }
        callHook(s_.log, "sendClicksData", s_.hooks.sendClicksData, Value(-1), std::int64_t{0},
                 "CCGameSocket network error:" + socket->getNetworkErrorEx());
        SessionPopup popup;
        popup.text = socket->getNetworkError();
        popup.maskOpacity = s_.gt.MASK_LAYER_OPACITY;
        callHook(s_.log, "showCommonPopup", s_.ui.showCommonPopup, std::move(popup));
        callHook(s_.log, "removeLoadingTips", s_.ui.removeLoadingTips);
        if (failFunc) failFunc();
        changeAddressAfterFailure();
      });
}

void CCManager::changeAddressAfterFailure() {
  GlobalState& gt = s_.gt;
  if (gt.useFixIp) {
    s_.log.line("connectGameSocket: fixed address mode, the address stays");
    return;
  }
  // With autoChangeIpMax at 2, counts 0, 1 and 2 pass and 3 stops, which makes three tries until
  // saveLoginAddress sets the count back to 0. A try counts even when no other address is found
  // below.
  if (gt.changeIpCount > gt.autoChangeIpMax || !gt.autoChangeIp) return;
  gt.changeIpCount += 1;

  const std::string savedIp = s_.store.getStringForKey(SaveKeyDef::SAVE_ServerIP, "");
  const std::string savedPort = s_.store.getStringForKey(SaveKeyDef::SAVE_ServerPort, "");
  const AddressRecord current = gt.LoginServer.value_or(AddressRecord{});
  // If saved address A fails while it is the current one, the address book is asked. If the book's
  // address B fails too, A differs from the current address again and gets the next attempt.
  if (!savedIp.empty() && !savedPort.empty() && (savedIp != current.ip || savedPort != current.port)) {
    gt.LoginServer = AddressRecord{savedIp, savedPort};
    s_.log.line("connectGameSocket: next attempt uses the last good address " + savedIp + ":" + savedPort);
    return;
  }
  if (!s_.packageDefine) {
    s_.log.line("connectGameSocket: no address book, the address stays");
    return;
  }
  AddressRecord picked = s_.packageDefine->getLoginServerExt(gt.LoginServer);
  if (picked.ip.empty()) {
    // An empty book row would leave no address to connect to at all.
    s_.log.line("connectGameSocket: the address book gave no address, the address stays");
    return;
  }
  gt.LoginServer = picked;
  s_.log.line("connectGameSocket: next attempt uses " + gt.LoginServer->ip + ":" + gt.LoginServer->port);
  // Sent for an address from the book; going back to the saved address returns earlier and
  // dispatches nothing.
  s_.bus.dispatchEvent(Value(eventName(UI_MsgEvents(), "ChangeIpMsg")), Value::table());
}

}  // namespace felt
