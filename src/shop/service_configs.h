#pragma once

#include <cstdint>
#include <optional>

#include "base/line_sink.h"
#include "base/liveness.h"
#include "base/value.h"
#include "core/global_state.h"
#include "core/saved_login.h"
#include "net/cc_package_define.h"
#include "platform/clock.h"
#include "util/random.h"
#include "web/http_json.h"

namespace felt {

// The back end's view of the channel's payment choice, refreshed after every
// login: the customer-service number, the deposit promotion and amounts, and
// the deposit and withdrawal channels. An answer is used only when all of it
// has the expected shape; anything else leaves every field as it was and
// writes one line. Requests never wait: answers arrive with the frame pump.
class ServiceConfigs {
 public:
  static constexpr double kFetchTimeout = 5;
  // The customer-service number is asked for at most this often, in seconds.
  static constexpr std::int64_t kServiceNumberInterval = 300;

  ServiceConfigs(GlobalState& gt, HttpJson& http, CCPackageDefine& urls, SavedLogin& saved,
                 const Clock& clock, Random& random, LineSink& log);

  // More than five minutes after the last request (stored at sending, so a
  // failed one counts too), asks for the service list and picks one number.
  void updateSeviceNumber();
  void getShopViewConfig();
  void getBankConfig();

 private:
  void onServiceList(const Value& answer);
  void onShopViewConfig(const Value& answer);
  void onBankConfig(const Value& answer);
  // The "data" object of a success answer, or nothing (with a line naming
  // `what`) when the answer is not one.
  std::optional<Value> successData(const Value& answer, const char* what);
  HttpFailure failure(const char* what);

  GlobalState& gt_;
  HttpJson& http_;
  CCPackageDefine& urls_;
  SavedLogin& saved_;
  const Clock& clock_;
  Random& random_;
  LineSink& log_;
  LifeToken life_;
};

}  // namespace felt
