/*
 * Reads and writes the last service time, login type and client token directly in the
 * user-defaults store, keeping no copy in memory, and logs the login type and token calls.
 */
#include "core/saved_login.h"

#include "core/global_state.h"

namespace felt {

void SavedLogin::setLastGetServiceTime(std::int64_t time) {
  store_.setIntegerForKey(SaveKeyDef::SAVE_GET_SERVICETIME, time);
}

std::int64_t SavedLogin::getLastGetServiceTime() const {
  return store_.getIntegerForKey(SaveKeyDef::SAVE_GET_SERVICETIME, 0);
}

void SavedLogin::saveLastLoginType(std::int64_t loginType) {
  log_.line("saveLastLoginType: " + std::to_string(loginType));
  store_.setIntegerForKey(SaveKeyDef::SAVE_LastLoginType, loginType);
}

std::int64_t SavedLogin::getLastLoginType() {
  std::int64_t loginType = store_.getIntegerForKey(SaveKeyDef::SAVE_LastLoginType, 0);
  log_.line("getLastLoginType: " + std::to_string(loginType));
  return loginType;
}

void SavedLogin::clearLoginInfo() {
  log_.line("clearLoginInfo");
  // Going through saveLastLoginType logs the reset as well. 0 is also the default getLastLoginType
  // passes to the store, so a cleared type reads like one never saved.
  saveLastLoginType(0);
  store_.setStringForKey(SaveKeyDef::SAVE_PASSWORD, "");
}

void SavedLogin::saveClientToken(const std::string& token) {
  store_.setStringForKey(SaveKeyDef::SAVE_ClinetToken, token);
  log_.line("saveClientToken: client token saved");
}

std::string SavedLogin::getClientToken() {
  log_.line("getClientToken: client token read");
  return store_.getStringForKey(SaveKeyDef::SAVE_ClinetToken, "");
}

}  // namespace felt
