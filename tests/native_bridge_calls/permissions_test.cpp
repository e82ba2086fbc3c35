/*
 * Checks how Permissions asks the host about permissions and location, and how the host's later
 * answers come back. The shared Phone answers permission checks from its grant table and holds the
 * callbacks of requests. A test fires such a callback with a text and then runs a frame, since
 * only the frame delivers it. Several cases repeat the call on another platform, where the host
 * must not be asked or its answer must not count.
 */
#include "native/permissions.h"

#include <gtest/gtest.h>

#include "native_bridge_calls/phone.h"

namespace felt {
namespace {

using test::activity;
using test::Phone;
using test::sdk;

// Only a real boolean true counts as granted; the text "true" and a failed call both read as
// false.
TEST(Permissions, CheckIsTheHostsBooleanAndFalseWhenTheCallFailsOrOffAndroid) {
  const std::pair<NativeResult, bool> answers[] = {
      {NativeResult{true, Value(true)}, true},
      {NativeResult{true, Value(false)}, false},
      {NativeResult{true, Value("true")}, false},
      {NativeResult{false, {}}, false},
  };
  for (const auto& [answer, expected] : answers) {
    Phone phone;
    phone.host.answer(activity("checkPermission"), answer);
    EXPECT_EQ(phone.permissions.checkPermission(kCameraPermission), expected) << answer.value.toText();
  }
  Phone desktop(TargetPlatform::Linux);
  // The grant table would say yes, so the false below comes from the platform check alone.
  desktop.granted[kCameraPermission] = true;
  EXPECT_FALSE(desktop.permissions.checkPermission(kCameraPermission));
  EXPECT_TRUE(desktop.host.calls().empty());
}

// Member pointers let one body cover all five requests, each of which must reach the sdk method of
// its own name.
TEST(Permissions, RequestsHandTheirCallbackToTheSdkClass) {
  using Request = void (Permissions::*)(NativeCallback);
  const std::pair<Request, const char*> requests[] = {
      {&Permissions::requestCameraPermission, "requestCameraPermission"},
      {&Permissions::requestReadStoragePermission, "requestReadStoragePermission"},
      {&Permissions::requestWriteStoragePermission, "requestWriteStoragePermission"},
      {&Permissions::requestLocationPermission, "requestLocationPermission"},
      {&Permissions::requestLocationPermissionEx, "requestLocationPermissionEx"},
  };
  for (const auto& [request, method] : requests) {
    Phone phone;
    std::vector<std::string> results;
    (phone.permissions.*request)([&](const std::string& text) { results.push_back(text); });
    ASSERT_EQ(phone.asked(sdk(method)), 1u) << method;
    phone.host.fireCallback(sdk(method), "android.permission.CAMERA,0");
    // Firing only queues the text, so the callback must not have run before frame() pumps the
    // host.
    EXPECT_TRUE(results.empty()) << "answers arrive with the frame";
    phone.frame();
    EXPECT_EQ(results, std::vector<std::string>{"android.permission.CAMERA,0"}) << method;

    Phone desktop(TargetPlatform::IPhone);
    (desktop.permissions.*request)([&](const std::string& text) { results.push_back(text); });
    EXPECT_TRUE(desktop.host.calls().empty()) << method;
  }
}

// A text without a comma is no result at all. With a comma but no code it is a result that is not
// granted, and only the code 0 grants.
TEST(Permissions, ResultTextSplitsIntoNameAndCode) {
  EXPECT_TRUE(parsePermissionResult("android.permission.CAMERA,0")->granted());
  EXPECT_FALSE(parsePermissionResult("android.permission.CAMERA,-1")->granted());
  EXPECT_EQ(parsePermissionResult("android.permission.CAMERA,0")->name, kCameraPermission);
  EXPECT_FALSE(parsePermissionResult("android.permission.CAMERA").has_value());
  EXPECT_FALSE(parsePermissionResult("android.permission.CAMERA,")->granted());
}

TEST(DeviceLocation, AsksOneSecondLaterOnlyWhenFineLocationIsGranted) {
  Phone phone;
  phone.host.answer(activity("setLocation"), NativeResult{true, {}});
  phone.granted[kFineLocationPermission] = true;
  phone.permissions.getDeviceLocation();
  // Two half-second frames add up to the one-second delay. Nothing may be asked after the first,
  // and the extra short frame leaves room for the timer to fire just after the second.
  phone.frame(0.5f);
  EXPECT_EQ(phone.asked(activity("setLocation")), 0u);
  phone.frame(0.5f);
  phone.frame();
  ASSERT_EQ(phone.asked(activity("setLocation")), 1u);
  phone.host.fireCallback(activity("setLocation"), "28.6,77.2");
  phone.frame();
  EXPECT_TRUE(phone.log.contains("locationCallback 28.6,77.2"));

  Phone refused;
  refused.permissions.getDeviceLocation();
  // 120 frames of 1/60 second are two seconds, twice the delay, so a late call would show. A
  // refusal ends the matter: one check, and no permission request to the user.
  for (int i = 0; i < 120; ++i) refused.frame();
  EXPECT_EQ(refused.asked(activity("setLocation")), 0u);
  EXPECT_EQ(refused.asked(sdk("requestLocationPermission")), 0u);
  EXPECT_EQ(refused.asked(activity("checkPermission")), 1u);
}

// An empty result means "not known" and differs from a known false. It is given when the host has
// no answer, and off Android even when it has one.
TEST(DeviceLocation, LocationEnabledIsTheAnswerOrNothing) {
  Phone phone;
  EXPECT_EQ(phone.permissions.isLocationEnabled(), std::nullopt);
  phone.host.answerBool(activity("isLocationEnabled"), true);
  EXPECT_EQ(phone.permissions.isLocationEnabled(), true);
  Phone desktop(TargetPlatform::Linux);
  desktop.host.answerBool(activity("isLocationEnabled"), true);
  EXPECT_EQ(desktop.permissions.isLocationEnabled(), std::nullopt);
}

TEST(DeviceLocation, OpenLocationHandsTheCallbackOverAndRefusesAnEmptyOne) {
  Phone phone;
  phone.host.answer(activity("openLocation"), NativeResult{true, {}});
  std::string outcome;
  phone.permissions.openLocation([&](const std::string& t) { outcome = t; });
  // An empty callback is logged and never handed to the host, so the call count stays at one.
  phone.permissions.openLocation(NativeCallback());
  EXPECT_EQ(phone.asked(activity("openLocation")), 1u);
  EXPECT_TRUE(phone.log.contains("openLocation: no callback"));
  phone.host.fireCallback(activity("openLocation"), "opened");
  phone.frame();
  EXPECT_EQ(outcome, "opened");
}

}  // namespace
}  // namespace felt
