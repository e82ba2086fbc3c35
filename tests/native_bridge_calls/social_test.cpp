/*
 * Exercises Social through the same scripted host: reading the Facebook id and key from package
 * entries, sharing, login, and passing invite text to other apps. Shared answers the host methods
 * and supplies a user and default settings, while packageEntries decides what the package lookup
 * returns. Results are read from the recorded host calls, the toasts, the log and the values
 * cached in gt. Share and login outcomes arrive by firing the registered host callback and then
 * running a frame.
 */
#include "native/social.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "native_bridge_calls/phone.h"

namespace felt {
namespace {

using test::activity;
using test::Phone;

constexpr const char* kPackageSecret = "0123456789abcdef0123456789abcdef";
constexpr const char* kDefaultSecret = "fedcba9876543210fedcba9876543210";

struct Shared : Phone {
  explicit Shared(TargetPlatform platform = TargetPlatform::Android) : Phone(platform) {
    for (const char* method : {"setfbLoginCallbackFunc", "setfbShareCallbackFunc", "doShare", "FBLogin",
                               "whatsAppShare", "openWhatsApp", "shareToChooser"}) {
      host.answer(activity(method), NativeResult{true, {}});
    }
    gt.userInfo = Value::table();
    // The number reappears in the invite text as "Invite code:700123".
    gt.userInfo.set("UserID", 700123);
  }
  // Answers getMetaData by entry name: FB_ID gets the id, and any other name gets the secret. Both
  // values are copied into the answer, so the arguments need not outlive this call. Passing an
  // empty Value plays an absent entry.
  void packageEntries(Value id, Value secret) {
    host.answer(activity("getMetaData"), [id, secret](const std::vector<NativeArg>& args) {
      return NativeResult{true, args.at(0).asText() == "FB_ID" ? id : secret};
    });
  }

  // The settings hold the fallback id, the fallback key and the page address that ends the invite
  // text.
  Social social{gt,
                host,
                identity,
                log,
                SocialSettings{"100000000000001", kDefaultSecret, "https://felt.invalid/share.php"},
                SocialUi{toast(), &Phone::tip}};
};

TEST(FacebookIds, PackageEntriesAreCachedOnceRead) {
  Shared s;
  s.packageEntries(Value("123456789012345"), Value(kPackageSecret));
  EXPECT_EQ(s.social.getFacebookId(), "123456789012345");
  EXPECT_EQ(s.social.getFacebookKey(), kPackageSecret);
  // Taken after the first read of both values, however many lookups that needed; the second round
  // must then add none.
  const std::size_t asked = s.asked(activity("getMetaData"));
  EXPECT_EQ(s.social.getFacebookId(), "123456789012345");
  EXPECT_EQ(s.social.getFacebookKey(), kPackageSecret);
  EXPECT_EQ(s.asked(activity("getMetaData")), asked);
  EXPECT_EQ(s.gt.facebookId, "123456789012345");
  EXPECT_EQ(s.gt.facebookKey, kPackageSecret);
  EXPECT_FALSE(s.log.contains(kPackageSecret));
}

TEST(FacebookIds, AnAbsentEntryGivesTheDefaultsEveryTimeWithoutCaching) {
  Shared s;
  // The id is present and only the key is absent, yet both getters return the defaults. The pair
  // is used as a whole, so a package id is not combined with the default key.
  s.packageEntries(Value("123456789012345"), Value());
  EXPECT_EQ(s.social.getFacebookId(), "100000000000001");
  EXPECT_EQ(s.social.getFacebookId(), "100000000000001");
  EXPECT_EQ(s.social.getFacebookKey(), kDefaultSecret);
  // The cache in gt stays empty, so the defaults are not mistaken for values read from the
  // package.
  EXPECT_EQ(s.gt.facebookId, "");
  EXPECT_EQ(s.gt.facebookKey, "");
  EXPECT_FALSE(s.log.contains(kDefaultSecret));

  Shared desktop(TargetPlatform::Linux);
  // Off Android the id is empty; the default from the settings is not used there.
  EXPECT_EQ(desktop.social.getFacebookId(), "");
}

TEST(FacebookShare, SendsTheRequestAsJsonAndToastsEachOutcome) {
  // The third outcome stands for texts other than success and cancel: it is shown as a share
  // error.
  const std::pair<const char*, const char*> outcomes[] = {
      {"success", "tip:ShareSuc"}, {"cancel", "tip:ShareCancel"}, {"error 190: token", "tip:ShareError"}};
  for (const auto& [outcome, toast] : outcomes) {
    // A new fixture for each outcome, so the toast list holds just the one toast being checked.
    Shared s;
    s.social.doFaceBookShare(1, "https://felt.invalid/x", "share.png", "Title", "Quote text");
    const auto sent = s.host.callsTo(activity("doShare"));
    ASSERT_EQ(sent.size(), 1u);
    const Value request = parseJson(sent[0].args[0].asText()).value_or(Value());
    EXPECT_EQ(request.get("shareType"), Value(1));
    EXPECT_EQ(request.get("shareUrl"), Value("https://felt.invalid/x"));
    EXPECT_EQ(request.get("imgPath"), Value("share.png"));
    // The call above gives no path type, so this is the default; the sdcard case further down
    // overrides it.
    EXPECT_EQ(request.get("pathType"), Value("res"));
    EXPECT_EQ(request.get("caption"), Value("Title"));
    EXPECT_EQ(request.get("Quote"), Value("Quote text"));
    s.host.fireCallback(activity("setfbShareCallbackFunc"), outcome);
    s.frame();
    EXPECT_EQ(s.toasts, std::vector<std::string>{toast}) << outcome;
  }
  Shared sdcard;
  sdcard.social.doFaceBookShare(0, "u", "/sdcard/p.png", "", "", "sdcard");
  EXPECT_EQ(parseJson(sdcard.host.callsTo(activity("doShare"))[0].args[0].asText())->get("pathType").asText(),
            "sdcard");
}

TEST(FacebookLogin, AnEmptyCallbackIsRefusedAndALaterOneReplacesTheFirst) {
  Shared s;
  std::vector<std::string> got;
  s.social.registerFBLoginCallback(NativeCallback());
  EXPECT_EQ(s.asked(activity("setfbLoginCallbackFunc")), 0u);
  EXPECT_TRUE(s.log.contains("setfbLoginCallbackFunc: the callback is not a function"));
  s.social.registerFBLoginCallback([&](const std::string& t) { got.push_back("first " + t); });
  // Both registrations are accepted, but the single answer fired below reaches just the second
  // function, so got ends with one entry.
  s.social.registerFBLoginCallback([&](const std::string& t) { got.push_back("second " + t); });
  s.social.doFaceBookLogin();
  EXPECT_EQ(s.asked(activity("FBLogin")), 1u);
  s.host.fireCallback(activity("setfbLoginCallbackFunc"), "ok");
  s.frame();
  EXPECT_EQ(got, std::vector<std::string>{"second ok"});
}

TEST(Sharing, InviteTextGoesToWhatsAppAndTheChooserNeedsAText) {
  Shared s;
  const std::string invite =
      "Enter my Invite code:700123 and win cash together! https://felt.invalid/share.php";
  EXPECT_EQ(s.social.getShareContent(), invite);
  s.social.shareToWhatsapp();
  const auto shared = s.host.callsTo(activity("whatsAppShare"));
  ASSERT_EQ(shared.size(), 1u);
  // The first argument is sent empty and the text goes second; swapping them would change what the
  // host receives as the message.
  EXPECT_EQ(shared[0].args[0].asText(), "");
  EXPECT_EQ(shared[0].args[1].asText(), invite);

  // Without a text the call ends before the host is asked, so the later count of 1 belongs to
  // "hello" alone.
  s.social.shareToChooser(std::nullopt);
  EXPECT_EQ(s.asked(activity("shareToChooser")), 0u);
  s.social.shareToChooser("hello");
  EXPECT_EQ(s.asked(activity("shareToChooser")), 1u);
  // Once the prepared answer is removed the host call fails; Social logs the failure and returns
  // normally.
  s.host.forget(activity("shareToChooser"));
  s.social.shareToChooser("hello");
  EXPECT_TRUE(s.log.contains("shareToChooser: failed"));

  Shared desktop(TargetPlatform::Linux);
  // Building the invite text needs no host, so it works on the desktop, while the two WhatsApp
  // calls below make no host call.
  EXPECT_EQ(desktop.social.getShareContent(), invite);
  desktop.social.shareToWhatsapp();
  desktop.social.openWhatsAppWithId("9198");
  EXPECT_TRUE(desktop.host.calls().empty());
}

}  // namespace
}  // namespace felt
