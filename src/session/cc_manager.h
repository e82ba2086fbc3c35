#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/value.h"
#include "session/session_services.h"

namespace felt {

class Controller;
class NetManager;

// Owns the login session from the client's side: the session controller,
// the device-identity request bodies, the remembered login request and the
// connection to the current proxy address.
class CCManager {
 public:
  // Creates the controller at once, as the first getInstance does.
  CCManager(SessionServices& services, NetManager& net);
  ~CCManager();
  CCManager(const CCManager&) = delete;
  CCManager& operator=(const CCManager&) = delete;

  Controller& controller() { return *Controller_; }
  void resetData();
  void reLogin();
  // Each saves `message` as the login to resend and answers whether the
  // request was queued.
  bool sendReqMoblieLogin(const Value& message);
  bool sendTokenLogin(const Value& message);
  bool sendMobileLogin(const Value& message);
  void saveLoginData(const Value& message) { reLoginMsgToSend_ = message; }
  const Value& getLoginMsgTab() const { return reLoginMsgToSend_; }
  void destroy() {}

  Value getMoblieLoginMessageBody() const;
  Value getLoginMessageBody() const;
  Value getWithDrawMessageBody() const;

  // `popupFailReason` is accepted for the callers and not used.
  void connectGameSocket(const Value& loadingStr, std::function<void()> successFunc = {},
                         std::function<void()> failFunc = {}, const std::string& connectDesc = "",
                         const Value& popupFailReason = {});

 private:
  void changeAddressAfterFailure();

  SessionServices& s_;
  NetManager& net_;
  std::unique_ptr<Controller> Controller_;
  Value reLoginMsgToSend_;
};

}  // namespace felt
