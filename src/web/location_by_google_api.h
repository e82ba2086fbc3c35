#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "base/value.h"
#include "core/global_state.h"
#include "native/identity.h"
#include "web/http_json.h"

namespace felt {

// Build settings of the geolocation service. The key is a secret: it goes
// into the request address and nowhere else.
struct GeolocationSettings {
  std::string serviceBase = "https://www.googleapis.com";
  std::string apiKey;

  // Reads "geolocationServiceBase" and "geolocationApiKey" of a settings
  // table (gt's `extra`); a missing key keeps the default.
  static GeolocationSettings fromSettings(const Value& settings);
};

// The approximate position reported to the game server after each login:
// the geolocation service's answer to the phone's mobile country and network
// codes, not the device's own fix.
class GoogleLocation {
 public:
  using SendReport = std::function<void(const Value& body)>;

  GoogleLocation(GlobalState& gt, Identity& identity, HttpJson& http, LineSink& log,
                 GeolocationSettings settings, SendReport sendReqPushLBSInfo);

  // "" at once on a client of version "1.0.0"; otherwise nothing, and the
  // report goes out when the service answers with a location.
  std::optional<std::string> getLocationByGoogleApi();

 private:
  void onAnswer(const Value& answer);

  GlobalState& gt_;
  Identity& identity_;
  HttpJson& http_;
  LineSink& log_;
  GeolocationSettings settings_;
  SendReport sendReqPushLBSInfo_;
};

}  // namespace felt
