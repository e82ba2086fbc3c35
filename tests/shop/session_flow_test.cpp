#include <gtest/gtest.h>

#include "base/json.h"
#include "core/event_bus.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "native/identity.h"
#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "session/cc_manager.h"
#include "session/controller.h"
#include "session/net_manager.h"
#include "session/net_tables.h"
#include "shop/back_end.h"
#include "shop/payment_sheets.h"
#include "shop/service_configs.h"
#include "util/random.h"
#include "web/location_by_google_api.h"

namespace felt {
namespace {

Value table(std::initializer_list<std::pair<const char*, Value>> fields) {
  Value t = Value::table();
  for (const auto& [k, v] : fields) t.set(k, v);
  return t;
}

// The session controller with the shop, location and payment functions
// plugged into its hooks the way the app plugs them, over a real back end.
struct SessionFlow : ::testing::Test {
  test::BackEnd backEnd;
  test::Client app{backEnd, TargetPlatform::Android};
  ScriptedHost host;
  Random random{5};
  Identity identity{app.gt, host, app.store, app.log, app.clock, random};
  Director director{app.clock};
  EventBus bus{app.log};
  SessionServices services{app.gt,       bus,
                           app.store,    director.getScheduler(),
                           app.clock,    app.log,
                           director,     [] { return static_cast<CCGameSocket*>(nullptr); },
                           &app.urls,    {},
                           {},           {},
                           "Felt Cards", "https://cdn.felt.invalid/logo.png"};
  NetManager net{services};
  std::vector<Value> reports;
  std::vector<Value> keyRequests;
  ServiceConfigs configs{app.gt, app.http, app.urls, app.saved, app.clock, random, app.log};
  GoogleLocation location{app.gt,
                          identity,
                          app.http,
                          app.log,
                          GeolocationSettings{backEnd.url(), "AIzaTestKey_0123456789abcdefghijklmnopq"},
                          [this](const Value& body) {
                            reports.push_back(body);
                            net.sendReqPushLBSInfo(body);
                          }};
  PaymentSheets sheets{app.gt, host, identity, app.log, [this](const Value& body) {
                         keyRequests.push_back(body);
                         net.sendReqRazorPayKey(body);
                       }};
  std::unique_ptr<CCManager> manager;

  void SetUp() override {
    app.gt.clientVersion = "1.1.2";
    SessionHooks& h = services.hooks;
    h.updateSeviceNumber = [this] { configs.updateSeviceNumber(); };
    h.getLocationByGoogleApi = [this] { location.getLocationByGoogleApi(); };
    h.getShopViewConfig = [this] { configs.getShopViewConfig(); };
    h.getBankConfig = [this] { configs.getBankConfig(); };
    h.startKZRazorpay = [this](RazorpaySheet sheet) { sheets.startKZRazorpay(std::move(sheet)); };
    manager = std::make_unique<CCManager>(services, net);
    director.runWithScene(Scene::create("CCLoginScene"));
  }

  void login() {
    app.gt.loginType = LOGINTYPE::Guest;
    manager->controller().onLoginServer(
        Value("LoginServerAck"),
        table({{"Ret", 0}, {"userInfo", table({{"UserID", 7001}})}, {"FirstTime", false}}));
  }
};

TEST_F(SessionFlow, ALoginFetchesTheThreeConfigurationsAndReportsThePosition) {
  backEnd.answer(test::kServicePath, R"({"code":"200","data":{"customer":"919811100000"}})");
  backEnd.answer(
      test::kShopPath,
      R"({"code":"200","data":{"dataType":1,"data":{"config":[10,20,30,40],"costList":["150"]}}})");
  backEnd.answer(test::kBankPath,
                 R"({"code":"200","data":{"withdraw_status":1,"withdraw_type":2,"pay_type":3}})");
  backEnd.answer(test::kGeolocatePath, R"({"location":{"lat":28.6,"lng":77.2},"accuracy":150})");
  login();
  app.settle();

  EXPECT_EQ(app.gt.customer, "+919811100000");
  EXPECT_EQ(app.gt.shopActiveAddList, (std::vector<Value>{10, 20, 30, 40, 0, 0}));
  EXPECT_EQ(app.gt.shopCostList[0], 150);
  EXPECT_EQ(app.gt.payChannel, 3);
  EXPECT_EQ(app.gt.withdrawChannel, 2);
  EXPECT_EQ(app.gt.withdrawWay, 1);

  const auto geolocate = backEnd.received(test::kGeolocatePath);
  ASSERT_EQ(geolocate.size(), 1u);
  EXPECT_EQ(parseJson(geolocate[0].body)->get("homeMobileCountryCode").asText(), "404");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].get("UserID").asInteger(), 7001);
  EXPECT_DOUBLE_EQ(reports[0].get("LBS").get("longitude").asNumber(), 77.2);
  EXPECT_DOUBLE_EQ(reports[0].get("LBS").get("latitude").asNumber(), 28.6);
  EXPECT_DOUBLE_EQ(reports[0].get("LBS").get("IP").asNumber(), 150);
  EXPECT_FALSE(app.logged("AIzaTestKey")) << "the API key stays out of the log";
}

TEST_F(SessionFlow, TheRazorpayExchangeOpensTheCheckoutWithTheServersOrder) {
  host.answer(std::string(host::kActivity) + ".startKZRazorpay", NativeResult{true, {}});
  app.gt.userInfo = table({{"UserID", 7001}});
  sheets.reqRazorPayOrderID(500);
  ASSERT_EQ(keyRequests.size(), 1u);
  EXPECT_EQ(keyRequests[0].get("UserID").asInteger(), 7001);
  EXPECT_EQ(app.gt.razorPayAmount, 500);

  Controller& controller = manager->controller();
  controller.onRazorPayKeyAck(Value(), table({{"AppKeyID", "rzp_test_key"}}));
  EXPECT_EQ(app.gt.razorPayAmount, 0);
  controller.onRazorPayOrderIDAck(
      Value(), table({{"Ret", 0}, {"OrderID", "order_9A"}, {"Amount", 50000}, {"Currency", "INR"}}));

  const auto launches = host.callsTo(std::string(host::kActivity) + ".startKZRazorpay");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].args[0].asText(), "rzp_test_key");
  EXPECT_EQ(
      launches[0].args[1].asText(),
      "name=Felt Cards,description=Stable Loan Fee,image=https://cdn.felt.invalid/logo.png,"
      "order_id=order_9A,theme.color=#3399cc,currency=INR,amount=50000,prefill.email=,prefill.contact=");
  EXPECT_FALSE(launches[0].args[2].asBool());
  EXPECT_EQ(launches[0].args[3].kind(), NativeArg::Kind::Callback);

  // An order id that would smuggle in another option is refused.
  controller.onRazorPayOrderIDAck(
      Value(), table({{"Ret", 0}, {"OrderID", "order_9A,amount=1"}, {"Amount", 50000}, {"Currency", "INR"}}));
  EXPECT_EQ(host.callsTo(std::string(host::kActivity) + ".startKZRazorpay").size(), 1u);
  EXPECT_TRUE(app.logged("startKZRazorpay: refused, order_id holds"));
}

}  // namespace
}  // namespace felt
