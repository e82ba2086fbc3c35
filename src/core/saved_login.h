#pragma once

#include <cstdint>
#include <string>

#include "base/line_sink.h"
#include "platform/user_default.h"

namespace felt {

// The login facts kept in the user-defaults store between runs. The client
// token is a secret: its lines say that it was saved or read, never what it is.
class SavedLogin {
 public:
  SavedLogin(UserDefault& store, LineSink& log) : store_(store), log_(log) {}

  void setLastGetServiceTime(std::int64_t time);
  std::int64_t getLastGetServiceTime() const;
  void saveLastLoginType(std::int64_t loginType);
  std::int64_t getLastLoginType();
  // Forgets the login type and the password; the token, user name, social
  // login values and last server address stay.
  void clearLoginInfo();
  void saveClientToken(const std::string& token);
  std::string getClientToken();

 private:
  UserDefault& store_;
  LineSink& log_;
};

}  // namespace felt
