#pragma once

#include <cstdint>
#include <string>

#include "base/value.h"
#include "engine/scheduler.h"
#include "session/session_services.h"

namespace felt {

class CCManager;
class NetManager;

// The session controller: listens to the server events and keeps gt, the
// saved settings and the UI in step with them, from the login answers to the
// lobby and through the session's pushes, balance and time synchronisation.
class Controller {
 public:
  // Takes the run's language for its own texts from the services, then registers
  // its 21 listeners (never removed).
  Controller(SessionServices& services, NetManager& net, CCManager& manager);
  ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // Login and entry.
  void onMoblieLoginAck(const Value& eventType, const Value& msgTbl);
  void onTokenLoginAck(const Value& eventType, const Value& msgTbl);
  void onLoginServer(const Value& eventType, const Value& msgTbl);
  void onEnterRoom(const Value& eventType, const Value& msgTbl);
  void onGetTokenAck(const Value& eventType, const Value& msgTbl);
  void onPushInGame(const Value& eventType, const Value& msgTbl);
  static bool getIsEnterMainScene(std::int64_t gameId) { return gameId == 0; }
  void getLocation();

  // Pushes, balance, payments, network loss, sign-in.
  void onKickOutUser(const Value& eventType, const Value& msgTbl);
  void onPushSysMsg(const Value& eventType, const Value& msgTbl);
  void onPushGoldChange(const Value& eventType, const Value& msgTbl);
  void onPushModityHead(const Value& eventType, const Value& msgTbl);
  void onPushSysMain(const Value& eventType, const Value& msgTbl);
  void onRebateInfo(const Value& eventType, const Value& msgTbl);
  void onNetWorkBreak(const Value& eventType, const Value& msgTbl);
  void onTimeAck(const Value& eventType, const Value& msgTbl);
  void onSocketClosed(const Value& eventType, const Value& msgTbl);
  void onTransWebMsg(const Value& eventType, const Value& msgTbl);
  void onGetBalanceAck(const Value& eventType, const Value& msgTbl);
  void onGetGameCountAck(const Value& eventType, const Value& msgTbl);
  void onGetCumulativeDaysAck(const Value& eventType, const Value& msgTbl);
  void onRazorPayKeyAck(const Value& eventType, const Value& msgTbl);
  void onRazorPayOrderIDAck(const Value& eventType, const Value& msgTbl);

  void reqAllGameCount();
  void sendReqTime();
  void stopSheduleReqTime();

  const std::string& language() const { return language_; }

  // Members the updated modules may read.
  Scheduler::Handle scheduleReqTime = 0;
  int timeSameTimes = 0;
  std::int64_t curTimestamp = 0;
  bool isReqGetCumulativeDays = false;

 private:
  void registerListeners();
  template <auto Method>
  void listen(const Value& eventName);
  Value userId() const;
  void sessionStart(const Value& msgTbl);
  void saveLoginAddress();
  void closingRequests();
  void trackFirstLogin();
  void click(const Value& clickId, std::int64_t count, const std::string& detail);
  void publishUi(const char* key, const Value& arg);
  bool runningSceneHasChild(const std::string& name) const;
  // Applies a pass-through content; the UI event key to publish, if any.
  const char* handleTransWebContent(const Value& content);

  SessionServices& s_;
  NetManager& net_;
  CCManager& manager_;
  std::string language_;
};

}  // namespace felt
