/*
 * Connects the socket client's numbered messages with the named events and senders of the program.
 * Incoming messages are registered by route and mostly go straight to the event bus, while two
 * handlers do work of their own. Outgoing requests are looked up by name and queued on the socket
 * client, which is fetched anew for each call because it may not exist yet.
 */
#include "session/net_manager.h"

#include <fmt/format.h>

#include "core/event_bus.h"
#include "core/global_state.h"
#include "core/saved_login.h"
#include "native/analytics.h"
#include "net/cc_game_socket.h"
#include "net/message_dump.h"
#include "net/msg_ids.h"
#include "platform/clock.h"
#include "platform/user_default.h"
#include "session/msg_fields.h"

namespace felt {

namespace {

// The revenue token row of util's adEvent table for a payment.
constexpr int kPayEventRow = 26;

}  // namespace

NetManager::NetManager(SessionServices& services) : s_(services) {
  const bool hindi = s_.language == "Hindi";
  // The tables are chosen once and kept as pointers, so a later change of language has no effect
  // on this object.
  errorCode_ = hindi ? &ErrorCode_Ind() : &ErrorCode_En();
  tipInfo_ = hindi ? &TipInfo_Ind() : &TipInfo_En();
  firstSendTime = s_.clock.now();
  // The same instant in milliseconds: 12.5 seconds become 12500.
  realServTime = firstSendTime * 1000;
  s_.log.line(fmt::format("NetManager initData firstSendTime={:.3f}", firstSendTime));
}

void NetManager::publish(const std::string& eventKey, const Value& msgTbl) {
  s_.bus.dispatchEvent(Value(eventName(MsgEvents(), eventKey)), msgTbl);
}

std::function<void(const Value&)> NetManager::handler(std::string_view handlerName) {
  // These two names are tested before the routes, because a plain route would only publish the
  // event and skip their extra work.
  if (handlerName == "onClientLogout") return [this](const Value& m) { onClientLogout(m); };
  if (handlerName == "onPushPayNotify") return [this](const Value& m) { onPushPayNotify(m); };
  for (const MsgRoute& route : msgRoutes()) {
    if (route.handler == handlerName) {
      // The closure owns a copy of the key, but it also holds this object, which must therefore
      // outlive the listeners registered with the socket.
      std::string key = route.eventKey;
      return [this, key](const Value& m) { publish(key, m); };
    }
  }
  return {};
}

void NetManager::registerAllMsgListener() {
  // Registration belongs to the client present now; a call made before there is one must be
  // repeated later.
  CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr;
  if (!socket) {
    s_.log.line("registerAllMsgListener: no socket client yet, nothing registered");
    return;
  }
  for (const MsgRoute& route : msgRoutes()) {
    std::optional<std::uint32_t> id = findMsgId(route.message);
    if (!id) {
      s_.log.line("registerAllMsgListener: no message id for " + route.message);
      // One route without an id does not keep the remaining routes from being registered.
      continue;
    }
    socket->registerMsgListener(*id, MsgListener{this, {}, handler(route.handler)});
  }
}

void NetManager::onClientLogout(const Value&) {
  s_.log.line("NetManager onClientLogout");
  SavedLogin(s_.store, s_.log).clearLoginInfo();
  if (CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr) socket->replaceToLogin();
}

void NetManager::onPushPayNotify(const Value& msgTbl) {
  MsgFields f(msgTbl, "onPushPayNotify", s_.log);
  const bool firstTime = f.boolean("FirstTime");
  const double amount = f.number("Amount");
  f.done();

  if (firstTime) {
    if (s_.hooks.doAppsFlyerTrackEvent) {
      s_.hooks.doAppsFlyerTrackEvent("FirstPay_" + std::to_string(s_.gt.channelId), "userPay:1");
    }
  }
  // Stays nil when the module lookup is not filled; the revenue hook is then still called with the
  // amount. Otherwise the token comes from the payment row, at the column of this channel.
  Value token;
  if (s_.modules.moduleMember) {
    Value table = s_.modules.moduleMember(kUtilModule, "adEvent");
    token = table.get(kPayEventRow).get(getChannelIndex(s_.gt.channelId));
  }
  if (s_.hooks.adEventRevenue) s_.hooks.adEventRevenue(token, amount);
  // Published last, after the tracking hooks have been called.
  publish("PushPayNotify", msgTbl);
}

bool NetManager::sendMessage(std::uint32_t msgId, Value msgTbl) {
  if (!msgTbl.isTable()) msgTbl = Value::table();
  // Set before the dump, which receives only the table and so finds the id there. A value already
  // under this key is overwritten.
  msgTbl.set("m_msgId", static_cast<std::int64_t>(msgId));
  s_.log.line("sendMessage " + dumpMessage(msgTbl));
  CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr;
  if (!socket) {
    s_.log.line(fmt::format("sendMessage {}: no socket client, request dropped", msgId));
    return false;
  }
  return socket->sendMessage(msgId, msgTbl);
}

bool NetManager::sendNamed(std::string_view message, const Value& body) {
  std::optional<std::uint32_t> id = findMsgId(message);
  CCGameSocket* socket = s_.gameSocket ? s_.gameSocket() : nullptr;
  // Either lack drops the request. If both are lacking, the log names the missing message id.
  if (!id || !socket) {
    s_.log.line(fmt::format("{}: {}, request dropped", message, id ? "no socket client" : "no message id"));
    return false;
  }
  return socket->sendMessage(*id, body.isTable() ? body : Value::table());
}

std::optional<bool> NetManager::send(std::string_view senderName, const Value& body) {
  for (const MsgSender& sender : msgSenders()) {
    if (sender.sender == senderName) return sendNamed(sender.message, body);
  }
  // No value means an unknown sender name, which differs from false, where the sender exists but
  // the request was not queued.
  return std::nullopt;
}

}  // namespace felt
