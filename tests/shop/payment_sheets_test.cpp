/*
 * Checks how channel codes turn into pay type ids and when a payment sheet may be launched. Launch
 * tests use a Sheets fixture whose scripted host records native calls, so the outcome is judged by
 * what reached the host and no payment SDK runs. The conditions covered are the platform, the
 * client version and separators inside option values. Order id requests do not go to the host;
 * they leave through a callback that the fixture collects in keyRequests.
 */
#include "shop/payment_sheets.h"

#include <gtest/gtest.h>

#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "shop/pay_channels.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// The same full name is used to script an answer, look up calls and fire a callback, so all three
// must build it here.
std::string activity(const std::string& method) {
  return std::string(host::kActivity) + "." + method;
}

class KeptLines final : public LineSink {
 public:
  // The view may not outlive the call, so the text is copied.
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

struct Sheets {
  // The platform and version are fixed before any sheet code runs, so a test that needs another
  // pair builds another fixture.
  explicit Sheets(TargetPlatform platform, std::string version = "1.1.2") : gt({1334, 750}, platform) {
    gt.clientVersion = std::move(version);
    gt.userInfo = Value::table();
    gt.userInfo.set("UserID", 42);
    // Results are scripted up front for all three launch methods, so a missing call means the
    // sheet code held back.
    for (const char* method : {"startSdkPay", "preloadRazorpay", "startKZRazorpay"}) {
      host.answer(activity(method), NativeResult{true, {}});
    }
  }
  std::size_t launched(const std::string& method) const { return host.callsTo(activity(method)).size(); }

  // Declaration order is construction order: members take references to those above them, and
  // `sheets` comes last because it uses gt, host, identity and log.
  test::TempDir dir;
  FileUtils files{dir.dir(), dir.dir()};
  KeptLines log;
  UserDefault store{files, log};
  ManualClock clock;
  Random random{1};
  ScriptedHost host;
  GlobalState gt;
  Identity identity{gt, host, store, log, clock, random};
  std::vector<Value> keyRequests;
  PaymentSheets sheets{gt, host, identity, log, [this](const Value& body) { keyRequests.push_back(body); }};
};

// A valid sheet to start from: no value holds a comma or an equals sign, so a test can spoil a
// single field. The two empty texts are the prefilled email and contact.
RazorpaySheet sheet() {
  return RazorpaySheet{"rzp_key",
                       "Felt",
                       "Stable Loan Fee",
                       "https://cdn.felt.invalid/l.png",
                       "order_1",
                       "#3399cc",
                       "INR",
                       "500",
                       "",
                       "",
                       true,
                       [](const std::string&) {}};
}

TEST(PayChannels, EachCodeGivesItsPayTypeIdAndUnassignedCodesNone) {
  const std::pair<int, std::optional<std::string>> cases[] = {
      {1, "dockapy"},    {2, std::nullopt},  {3, "razorpay"},     {4, "upipay"},     {5, "wintecpay"},
      {6, "razor"},      {7, "grePay"},      {8, "sdk-mpurse"},   {9, "onionPay"},   {10, std::nullopt},
      {11, "teffmedia"}, {12, std::nullopt}, {13, "razorpaySdk"}, {0, std::nullopt}, {-1, std::nullopt},
  };
  GlobalState gt({1334, 750}, TargetPlatform::Linux);
  for (const auto& [code, id] : cases) {
    gt.payChannel = code;
    EXPECT_EQ(getNewPayTypeId(gt), id) << code;
    // Only code 0 is not a new pay type. Codes such as 2 and -1 have no id but still count as new,
    // so callers cannot take an id for granted.
    EXPECT_EQ(isNewPayType(gt), code != 0) << code;
  }
  gt.withdrawChannel = 9;
  EXPECT_EQ(getWithdrawalType(gt), 9);
}

TEST(PayChannels, CodesSentAsTextsAreConvertedWhereRead) {
  const std::pair<Value, std::optional<std::string>> cases[] = {
      {"3", "razorpay"}, {"13", "razorpaySdk"}, {"0", std::nullopt}, {"razor", std::nullopt}, {6.0, "razor"},
  };
  GlobalState gt({1334, 750}, TargetPlatform::Linux);
  for (const auto& [code, id] : cases) {
    gt.payChannel = code;
    EXPECT_EQ(getNewPayTypeId(gt), id) << code.toText();
  }
  // The text has to be converted before it is compared with zero; taken as it stands, "0" would
  // not equal the number 0.
  gt.payChannel = "0";
  EXPECT_FALSE(isNewPayType(gt));
  gt.withdrawChannel = "9";
  EXPECT_EQ(getWithdrawalType(gt), "9") << "passed on as it came";
}

TEST(RazorpayCheckout, OptionsCarryEveryFieldInOrderEmptyOnesIncluded) {
  // Pairs are joined by commas and split by equals signs, which is why values holding either are
  // refused in the next test. The key is not among the options; it goes to the host as a separate
  // argument.
  EXPECT_EQ(razorpayCheckoutOptions(sheet()),
            "name=Felt,description=Stable Loan Fee,image=https://cdn.felt.invalid/l.png,order_id=order_1,"
            "theme.color=#3399cc,currency=INR,amount=500,prefill.email=,prefill.contact=");
}

TEST(RazorpayCheckout, AValueHoldingASeparatorRefusesTheLaunchWithOneLine) {
  // Member pointers let one loop spoil a single field at a time, paired with the option name the
  // log line must give.
  const std::pair<std::string RazorpaySheet::*, const char*> cases[] = {
      {&RazorpaySheet::orderId, "order_id"},
      {&RazorpaySheet::amount, "amount"},
      {&RazorpaySheet::currency, "currency"},
      {&RazorpaySheet::prefillContact, "prefill.contact"},
  };
  for (const auto& [field, name] : cases) {
    // As an order id, the first text would read as order_id=1 followed by an extra amount=1. The
    // second shows that an equals sign alone is enough to refuse.
    for (const char* hostile : {"1,amount=1", "x=y"}) {
      // A new fixture for each case keeps the launch count and the log lines from adding up.
      Sheets s(TargetPlatform::Android);
      RazorpaySheet launch = sheet();
      launch.*field = hostile;
      s.sheets.startKZRazorpay(std::move(launch));
      EXPECT_EQ(s.launched("startKZRazorpay"), 0u) << name << " " << hostile;
      ASSERT_EQ(s.log.lines.size(), 1u) << name;
      EXPECT_EQ(s.log.lines[0], std::string("startKZRazorpay: refused, ") + name + " holds \",\" or \"=\"");
    }
  }
}

TEST(RazorpayCheckout, LaunchHandsKeyOptionsLogoFlagAndCallbackToTheHost) {
  Sheets s(TargetPlatform::Android);
  std::vector<std::string> results;
  // Uses the overload with separate arguments, which has to produce the same option text as the
  // struct form.
  s.sheets.startKZRazorpay("rzp_key", "Felt", "d", "i", "order_2", "#fff", "INR", "100", "a@b.in", "98", true,
                           [&](const std::string& r) { results.push_back(r); });
  const auto calls = s.host.callsTo(activity("startKZRazorpay"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0].asText(), "rzp_key");
  EXPECT_EQ(calls[0].args[1].asText(),
            "name=Felt,description=d,image=i,order_id=order_2,theme.color=#fff,currency=INR,amount=100,"
            "prefill.email=a@b.in,prefill.contact=98");
  EXPECT_TRUE(calls[0].args[2].asBool());
  // The host is pumped after the callback is fired and before the results are read.
  s.host.fireCallback(activity("startKZRazorpay"), "paid");
  s.host.pump();
  EXPECT_EQ(results, std::vector<std::string>{"paid"});
}

TEST(RazorpayCheckout, OrderRequestNeedsVersionOneOneTwoComparedAsText) {
  // Text comparison stops at the first differing character: "1.1.10" ranks below "1.1.2" because
  // '1' sorts before '2', so it is refused although its last number is larger.
  const std::pair<const char*, bool> cases[] = {
      {"1.1.0", false}, {"1.1.10", false}, {"1.1.2", true}, {"1.2.0", true}};
  for (const auto& [version, sends] : cases) {
    Sheets s(TargetPlatform::Android, version);
    s.sheets.reqRazorPayOrderID(250);
    EXPECT_EQ(s.keyRequests.size(), sends ? 1u : 0u) << version;
    // The amount is remembered only when a request goes out; a refused version leaves it at 0.
    EXPECT_EQ(s.gt.razorPayAmount, sends ? 250 : 0) << version;
    if (sends) {
      EXPECT_EQ(s.keyRequests[0].get("UserID").asInteger(), 42);
    }
  }
}

TEST(RazorpayCheckout, PreloadRunsOncePerRun) {
  Sheets s(TargetPlatform::Android);
  s.sheets.preloadRazorpaySdk();
  s.sheets.preloadRazorpaySdk();
  EXPECT_EQ(s.launched("preloadRazorpay"), 1u);
  EXPECT_TRUE(s.gt.preloadRazorpay);
}

TEST(SdkPay, JoinsTheThreeTextsAndNeedsVersionOneOneZero) {
  // 1.1.0 is the lowest version accepted here, lower than the 1.1.2 that the Razorpay order
  // request needs; 1.0.9 below falls just short.
  Sheets s(TargetPlatform::Android, "1.1.0");
  s.sheets.startPayForSDK_B_Pay(3, "hash", "partner", "txn", [](const std::string&) {});
  const auto calls = s.host.callsTo(activity("startSdkPay"));
  ASSERT_EQ(calls.size(), 1u);
  // The three texts travel as one comma-joined argument, followed by the number and then the
  // callback.
  EXPECT_EQ(calls[0].args[0].asText(), "hash,partner,txn");
  EXPECT_EQ(calls[0].args[1].asInteger(), 3);
  EXPECT_EQ(calls[0].args[2].kind(), NativeArg::Kind::Callback);

  Sheets old(TargetPlatform::Android, "1.0.9");
  old.sheets.startPayForSDK_B_Pay(3, "hash", "partner", "txn", [](const std::string&) {});
  EXPECT_EQ(old.launched("startSdkPay"), 0u);
}

TEST(PaymentSheets, NothingLaunchesOffAndroid) {
  for (TargetPlatform platform : {TargetPlatform::IPhone, TargetPlatform::Linux}) {
    Sheets s(platform);
    s.sheets.startPayForSDK_B_Pay(1, "h", "p", "t", [](const std::string&) {});
    s.sheets.startKZRazorpay(sheet());
    s.sheets.preloadRazorpaySdk();
    // The whole call list is checked, not just the three launch methods, so no other native call
    // may slip through either.
    EXPECT_TRUE(s.host.calls().empty());
    // The flag is set even though nothing was preloaded, so true means the preload was requested,
    // not that the host carried it out.
    EXPECT_TRUE(s.gt.preloadRazorpay);
  }
}

}  // namespace
}  // namespace felt
