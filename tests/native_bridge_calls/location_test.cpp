/*
 * Checks the geolocation request that GoogleLocation posts and what it makes of the answer, with a
 * loopback back end in place of the service. Located joins that back end, an HTTP client and a
 * scripted host for the network codes, and collects the reported bodies. A test scripts an answer,
 * starts the lookup and calls settle() before it looks at the received request, the reports or the
 * log, because the lookup does not return the location itself.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "native_bridge_calls/phone.h"
#include "shop/back_end.h"
#include "web/location_by_google_api.h"

namespace felt {
namespace {

using test::activity;

// Tests search request bodies and log lines for this exact text, so it has to be one that would
// not turn up there by chance.
constexpr const char* kKey = "AIzaSyTestKey_0123456789abcdefghijklmn";

// A phone whose geolocation service is a loopback back end.
struct Located {
  // The user id ends up in the report. The version matters too: with "1.0.0" no request would be
  // sent.
  Located() {
    client.gt.userInfo = Value::table();
    client.gt.userInfo.set("UserID", 88);
    client.gt.clientVersion = "1.1.2";
  }
  test::BackEnd backEnd;
  // The client is built on the back end, and the identity and location below use the client's
  // state, so this order of members must be kept.
  test::Client client{backEnd, TargetPlatform::Android};
  ScriptedHost host;
  Random random{1};
  Identity identity{client.gt, host, client.store, client.log, client.clock, random};
  std::vector<Value> reports;
  GoogleLocation location{client.gt,
                          identity,
                          client.http,
                          client.log,
                          GeolocationSettings{backEnd.url(), kKey},
                          [this](const Value& body) { reports.push_back(body); }};

  // Gives the last body posted, or a nil Value when nothing arrived or the text was not JSON, so
  // that a failed send shows up as a mismatch and not as a crash.
  Value sentBody() {
    auto got = backEnd.received(test::kGeolocatePath);
    return got.empty() ? Value() : parseJson(got.back().body).value_or(Value());
  }
};

// Both codes must be present, or both defaults are used: "405," does not keep its 405 but gives
// 404 and 10. Parts after the second are ignored, as "405,86,9" shows.
TEST(GoogleLocation, CountryAndNetworkCodesComeFromTheHostOrTheDefaults) {
  const std::tuple<std::optional<std::string>, const char*, const char*> cases[] = {
      {"405,86", "405", "86"}, {"405,86,9", "405", "86"}, {"", "404", "10"},           {"405", "404", "10"},
      {",86", "404", "10"},    {"405,", "404", "10"},     {std::nullopt, "404", "10"},
  };
  for (const auto& [answer, mcc, mnc] : cases) {
    Located l;
    // Without an entry the scripted host has no answer, which covers the failed call as opposed to
    // the empty text.
    if (answer) l.host.answerText(activity("getPhoneMccAndMnc"), *answer);
    EXPECT_EQ(l.location.getLocationByGoogleApi(), std::nullopt);
    l.client.settle();
    const Value body = l.sentBody();
    EXPECT_EQ(body.get("homeMobileCountryCode"), Value(mcc)) << answer.value_or("no answer");
    EXPECT_EQ(body.get("homeMobileNetworkCode"), Value(mnc)) << answer.value_or("no answer");
    EXPECT_EQ(body.get("radioType"), Value("gsm"));
    EXPECT_EQ(body.get("considerIp"), Value(true));
  }
}

TEST(GoogleLocation, TheKeyTravelsOnlyInTheRequestAddress) {
  Located l;
  // An answer that cannot be parsed takes the path that logs a failure, where the key could slip
  // into the text.
  l.backEnd.answer(test::kGeolocatePath, "not json");
  l.location.getLocationByGoogleApi();
  l.client.settle();
  const auto got = l.backEnd.received(test::kGeolocatePath);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].query, std::string("key=") + kKey);
  EXPECT_EQ(got[0].contentType, "application/json");
  EXPECT_EQ(got[0].body.find(kKey), std::string::npos);
  EXPECT_FALSE(l.client.logged(kKey));

  Located unreachable;
  // A stopped server makes the request itself fail, a second path whose log line must also leave
  // out the key.
  unreachable.backEnd.server.stop();
  unreachable.location.getLocationByGoogleApi();
  unreachable.client.settle();
  EXPECT_TRUE(unreachable.client.logged("no usable answer"));
  EXPECT_FALSE(unreachable.client.logged(kKey));
}

// The service's accuracy, 150 here, is reported under the name IP, and lat and lng become latitude
// and longitude.
TEST(GoogleLocation, ALocationAnswerIsReportedWithTheAccuracyAsIP) {
  Located l;
  l.backEnd.answer(test::kGeolocatePath, R"({"location":{"lat":28.6,"lng":77.2},"accuracy":150})");
  l.location.getLocationByGoogleApi();
  l.client.settle();
  ASSERT_EQ(l.reports.size(), 1u);
  const Value lbs = l.reports[0].get("LBS");
  EXPECT_EQ(l.reports[0].get("UserID"), Value(88));
  EXPECT_DOUBLE_EQ(lbs.get("longitude").asNumber(), 77.2);
  EXPECT_DOUBLE_EQ(lbs.get("latitude").asNumber(), 28.6);
  EXPECT_DOUBLE_EQ(lbs.get("IP").asNumber(), 150);
}

// JSON without a location is dropped, and a null second entry means that the case makes no demand
// on the log. A location with a text latitude, an array in place of the object, or a missing
// accuracy must be logged as a wrong shape.
TEST(GoogleLocation, AnswersWithoutAUsableLocationReportNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"accuracy":150})", nullptr},
      {R"([1,2,3])", nullptr},
      {"<html>quota</html>", "no usable answer"},
      {R"({"location":{"lat":"28.6","lng":77.2},"accuracy":150})", "wrong shape"},
      {R"({"location":[28.6,77.2],"accuracy":150})", "wrong shape"},
      {R"({"location":{"lat":28.6,"lng":77.2}})", "wrong shape"},
  };
  for (const auto& [answer, line] : cases) {
    Located l;
    l.backEnd.answer(test::kGeolocatePath, answer);
    l.location.getLocationByGoogleApi();
    l.client.settle();
    EXPECT_TRUE(l.reports.empty()) << answer;
    if (line) {
      EXPECT_TRUE(l.client.logged(line)) << answer;
    }
  }
}

TEST(GoogleLocation, VersionOneZeroZeroSendsNothing) {
  Located l;
  l.client.gt.clientVersion = "1.0.0";
  // The empty string marks a lookup that was refused at once; a lookup that was sent returns
  // nullopt instead.
  EXPECT_EQ(l.location.getLocationByGoogleApi(), "");
  EXPECT_EQ(l.client.client.pending(), 0u);
}

}  // namespace
}  // namespace felt
