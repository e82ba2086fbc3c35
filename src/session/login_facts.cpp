/*
 * Keeps the last login's type, password and token in the UserDefault store through free functions
 * without state of their own. Clearing writes type 0, which is also what getLastLoginType returns
 * when nothing was saved, so its callers see both cases alike.
 */
#include "session/login_facts.h"

#include "core/global_state.h"
#include "platform/user_default.h"

namespace felt {

void saveLastLoginType(UserDefault& store, LineSink& log, std::int64_t loginType) {
  log.line("saveLastLoginType " + std::to_string(loginType));
  store.setIntegerForKey(SaveKeyDef::SAVE_LastLoginType, loginType);
}

std::int64_t getLastLoginType(const UserDefault& store, LineSink& log) {
  std::int64_t type = store.getIntegerForKey(SaveKeyDef::SAVE_LastLoginType, 0);
  log.line("getLastLoginType " + std::to_string(type));
  return type;
}

void clearLoginInfo(UserDefault& store, LineSink& log) {
  log.line("clearLoginInfo");
  saveLastLoginType(store, log, 0);
  store.setStringForKey(SaveKeyDef::SAVE_PASSWORD, "");
}

void saveClientToken(UserDefault& store, LineSink& log, const std::string& token) {
  store.setStringForKey(SaveKeyDef::SAVE_ClinetToken, token);
  log.line("saveClientToken: token saved");
}

std::string getClientToken(const UserDefault& store, LineSink& log) {
  log.line("getClientToken: token read");
  // A token that was never saved reads as an empty text.
  return store.getStringForKey(SaveKeyDef::SAVE_ClinetToken, "");
}

}  // namespace felt
