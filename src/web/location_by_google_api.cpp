/*
 * Posts the phone's mobile country and network codes to the geolocation service and turns the
 * answer into a position report. getLocationByGoogleApi only starts the request; onAnswer runs
 * later from the HTTP callback, checks the answer's shape and passes the report to the sender
 * given at construction. Both callbacks capture this, so the object must outlive a running
 * request.
 */
#include "web/location_by_google_api.h"

namespace felt {

namespace {

constexpr const char* kGeolocatePath = "/geolocation/v1/geolocate";

// Tells a missing or wrongly typed field from a real 0, so a latitude on the equator is still
// reported.
std::optional<double> number(const Value& v) {
  if (!v.isNumber()) return std::nullopt;
  return v.asNumber();
}

}  // namespace

GeolocationSettings GeolocationSettings::fromSettings(const Value& settings) {
  GeolocationSettings s;
  if (settings.get("geolocationServiceBase").isText())
    s.serviceBase = settings.get("geolocationServiceBase").asText();
  if (settings.get("geolocationApiKey").isText()) s.apiKey = settings.get("geolocationApiKey").asText();
  return s;
}

GoogleLocation::GoogleLocation(GlobalState& gt, Identity& identity, HttpJson& http, LineSink& log,
                               GeolocationSettings settings, SendReport sendReqPushLBSInfo)
    : gt_(gt),
      identity_(identity),
      http_(http),
      log_(log),
      settings_(std::move(settings)),
      sendReqPushLBSInfo_(std::move(sendReqPushLBSInfo)) {}

std::optional<std::string> GoogleLocation::getLocationByGoogleApi() {
  if (identity_.getClientVersion() == "1.0.0") return "";

  std::string mcc = "404";
  std::string mnc = "10";
  // Splits at the commas: "460,01,x" gives 460 and 01, and the rest is dropped. Without a comma,
  // or with either part empty, both defaults stay, so the pair never mixes two sources.
  if (std::optional<std::string> codes = identity_.getPhoneMccAndMnc()) {
    const std::size_t comma = codes->find(',');
    if (comma != std::string::npos) {
      std::string first = codes->substr(0, comma);
      std::string second = codes->substr(comma + 1);
      second = second.substr(0, second.find(','));
      log_.line("getPhoneMccAndMnc mcc " + first + " mnc " + second);
      if (!first.empty() && !second.empty()) {
        mcc = std::move(first);
        mnc = std::move(second);
      }
    } else {
      log_.line("getPhoneMccAndMnc mcc " + *codes);
    }
  }

  Value body = Value::table();
  body.set("homeMobileCountryCode", mcc);
  body.set("homeMobileNetworkCode", mnc);
  body.set("radioType", "gsm");
  body.set("considerIp", true);

  const std::string url = settings_.serviceBase + kGeolocatePath + "?key=" + settings_.apiKey;
  http_.postHttp(
      url, [this](const Value& answer) { onAnswer(answer); },
      [this](const Value&) { log_.line("getLocationByGoogleApi: no usable answer, no report"); }, body);
  return std::nullopt;
}

void GoogleLocation::onAnswer(const Value& answer) {
  const Value location = answer.get("location");
  // No location ends quietly; a location with a missing or non-numeric field is logged below.
  if (location.isNil()) return;
  const std::optional<double> lat = number(location.get("lat"));
  const std::optional<double> lng = number(location.get("lng"));
  const std::optional<double> accuracy = number(answer.get("accuracy"));
  if (!lat || !lng || !accuracy) {
    log_.line("getLocationByGoogleApi: location answer of the wrong shape, no report");
    return;
  }
  Value lbs = Value::table();
  lbs.set("longitude", *lng);
  lbs.set("latitude", *lat);
  lbs.set("IP", *accuracy);
  Value report = Value::table();
  // The user ID is read when the answer arrives, not when the request was sent.
  report.set("UserID", gt_.userInfo.get("UserID"));
  report.set("LBS", lbs);
  if (sendReqPushLBSInfo_) sendReqPushLBSInfo_(report);
}

}  // namespace felt
