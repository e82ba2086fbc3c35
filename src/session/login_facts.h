#pragma once

#include <cstdint>
#include <string>

#include "base/line_sink.h"

namespace felt {

class UserDefault;

// The saved facts of the last login. The token itself never reaches the log.
void saveLastLoginType(UserDefault& store, LineSink& log, std::int64_t loginType);
std::int64_t getLastLoginType(const UserDefault& store, LineSink& log);
// Last login type None and an empty saved password, so no automatic login
// follows; token, user name, social-login values and address stay.
void clearLoginInfo(UserDefault& store, LineSink& log);
void saveClientToken(UserDefault& store, LineSink& log, const std::string& token);
std::string getClientToken(const UserDefault& store, LineSink& log);

}  // namespace felt
