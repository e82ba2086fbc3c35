#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"
#include "session/net_senders.h"
#include "session/net_tables.h"
#include "session/session_services.h"

namespace felt {

// The client's named-message view of the game proxy: the session
// vocabularies, the routing of every server message onto the event bus, and
// one sender per client request.
class NetManager {
 public:
  // Takes the message tables of the services' language and the start values.
  explicit NetManager(SessionServices& services);
  NetManager(const NetManager&) = delete;
  NetManager& operator=(const NetManager&) = delete;

  // The active tables: Hindi when the run's language is "Hindi", else English.
  const ErrorCodeTable& ErrorCode() const { return *errorCode_; }
  const StringTable& TipInfo() const { return *tipInfo_; }
  std::optional<std::string> errorText(std::int64_t code) const { return errorCodeText(*errorCode_, code); }
  std::string tip(std::string_view name) const { return tipText(*tipInfo_, name); }

  // Registers all 120 handlers with the current socket client.
  void registerAllMsgListener();
  // The handler registered under `handlerName` (e.g. "onGetBalance"); empty
  // for an unknown name.
  std::function<void(const Value& msgTbl)> handler(std::string_view handlerName);

  void onClientLogout(const Value& msgTbl);
  void onPushPayNotify(const Value& msgTbl);

  // Queues `msgTbl` (a new table when nil) under `msgId`, leaving the table's
  // m_msgId set to the id. Every sender answers whether the request was
  // queued: false when there is no socket client or the body does not fit
  // its schema (the log names the field), so a script knows it was not sent.
  bool sendMessage(std::uint32_t msgId, Value msgTbl = {});
  bool sendTokenLogin(const Value& message) { return sendReqTokenLogin(message); }

#define FELT_DECLARE_SENDER(name, message) \
  bool name(const Value& body) {           \
    return sendNamed(message, body);       \
  }
  FELT_NET_SENDERS(FELT_DECLARE_SENDER)
#undef FELT_DECLARE_SENDER

  // The typed sender called `senderName`, for bindings; nothing when there
  // is no such sender, else whether the request was queued.
  std::optional<bool> send(std::string_view senderName, const Value& body);

  // Start values, kept for the updated modules.
  double firstSendTime = 0;
  double realServTime = 0;
  int outTime = 5;
  Value outtimeSchedulers = Value::table();

 private:
  bool sendNamed(std::string_view message, const Value& body);
  void publish(const std::string& eventKey, const Value& msgTbl);

  SessionServices& s_;
  const ErrorCodeTable* errorCode_;
  const StringTable* tipInfo_;
};

}  // namespace felt
