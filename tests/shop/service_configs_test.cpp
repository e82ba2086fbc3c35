/*
 * Checks how three fetches (service number, shop promotion and channel configuration) carry
 * back-end answers into GlobalState. A fetch returns before its answer is there, so a test sets a
 * body, calls the fetch, settles the client and only then compares the fields. For answers that
 * must be refused, it compares a snapshot from before with one from after. The service number is
 * also limited by time on the manual clock, so that clock has to be advanced before it can be
 * asked for again.
 */
#include "shop/service_configs.h"

#include <gtest/gtest.h>

#include <set>

#include "shop/back_end.h"
#include "util/random.h"

namespace felt {
namespace {

// configs comes last because it is built from app and random, which must exist before it and
// outlive it. The seed is fixed, so random choices repeat from run to run.
struct ServiceConfigsTest : ::testing::Test {
  test::BackEnd backEnd;
  test::Client app{backEnd};
  Random random{11};
  ServiceConfigs configs{app.gt, app.http, app.urls, app.saved, app.clock, random, app.log};

  // Wraps a promotion in an answer that counts as success: the code is the text "200", not a
  // number, and dataType is 1. Passing 2 makes an answer that is refused.
  std::string promotion(const std::string& data, int dataType = 1) {
    return R"({"code":"200","data":{"dataType":)" + std::to_string(dataType) + R"(,"data":)" + data + "}}";
  }
};

// Everything the three fetches may change, for before-and-after checks.
struct Fields {
  std::string customer;
  Value start, end;
  std::vector<Value> bonuses;
  std::vector<double> costs;
  Value way, withdraw, pay;
  // Copies the values, so the snapshot does not follow later changes to gt.
  explicit Fields(const GlobalState& gt)
      : customer(gt.customer),
        start(gt.shopActiveStartTime),
        end(gt.shopActiveEndTime),
        bonuses(gt.shopActiveAddList),
        costs(gt.shopCostList),
        way(gt.withdrawWay),
        withdraw(gt.withdrawChannel),
        pay(gt.payChannel) {}
  // Compares all members. A field added to this struct is checked only if the constructor copies
  // it too.
  bool operator==(const Fields&) const = default;
};

TEST_F(ServiceConfigsTest, ServiceNumberIsOneOfTheListWithAPlus) {
  backEnd.answer(test::kServicePath,
                 R"({"code":"200","data":{"customer":"919000000001,919000000002,919000000003"}})");
  configs.updateSeviceNumber();
  app.settle();
  // The choice is random, so any listed number will do, provided the plus was put in front.
  const std::set<std::string> listed{"+919000000001", "+919000000002", "+919000000003"};
  EXPECT_TRUE(listed.count(app.gt.customer)) << app.gt.customer;
  ASSERT_EQ(backEnd.received(test::kServicePath).size(), 1u);
  EXPECT_EQ(backEnd.received(test::kServicePath)[0].query, "channel=10049");
}

TEST_F(ServiceConfigsTest, ServiceNumberIsAskedAtMostEveryFiveMinutesCountingFailedRequests) {
  // No answer is set: the first request fails with 404 and still counts.
  configs.updateSeviceNumber();
  const auto now = static_cast<std::int64_t>(app.clock.now());
  // Checked before settle(), so the time was stored when the request was made. That is why a
  // failed request uses up the interval as well.
  EXPECT_EQ(app.saved.getLastGetServiceTime(), now) << "stored before any answer";
  app.settle();
  configs.updateSeviceNumber();
  // Exactly 300 seconds later is still too early: the calls at 0 and 300 seconds send nothing, and
  // the count stays at one.
  app.clock.advance(300);
  configs.updateSeviceNumber();
  app.settle();
  EXPECT_EQ(backEnd.received(test::kServicePath).size(), 1u);

  // One second more makes 301, and the next request goes out. The limit is therefore more than 300
  // seconds, not 300 or more.
  app.clock.advance(1);
  configs.updateSeviceNumber();
  app.settle();
  EXPECT_EQ(backEnd.received(test::kServicePath).size(), 2u);
  EXPECT_EQ(app.saved.getLastGetServiceTime(), now + 301);
}

struct PromotionCase {
  const char* name;
  const char* data;
  std::vector<Value> bonuses;
  std::vector<double> costs;
};

TEST_F(ServiceConfigsTest, PromotionFillsSixBonusesAndReplacesOnlyTheAmountsGiven) {
  const std::vector<double> defaults{100, 500, 1000, 3000, 5000, 8000};
  // The bonus list is always six long: four values are padded with zeros and eight are cut. Prices
  // are replaced by position instead, so three given prices leave 3000, 5000 and 8000 alone, and
  // "lots" in second place leaves 500.
  const PromotionCase cases[] = {
      {"four bonuses", R"({"config":[5,10,15,20]})", {5, 10, 15, 20, 0, 0}, defaults},
      {"eight bonuses", R"({"config":[1,2,3,4,5,6,7,8]})", {1, 2, 3, 4, 5, 6}, defaults},
      {"six bonuses", R"({"config":[6,5,4,3,2,1]})", {6, 5, 4, 3, 2, 1}, defaults},
      {"bonuses as texts stay texts", R"({"config":["50","x",7]})", {"50", "x", 7, 0, 0, 0}, defaults},
      {"no config", R"({})", {0, 0, 0, 0, 0, 0}, defaults},
      {"three prices as texts",
       R"({"config":[],"costList":["200","600","1200"]})",
       {0, 0, 0, 0, 0, 0},
       {200, 600, 1200, 3000, 5000, 8000}},
      {"nine prices", R"({"costList":[1,2,3,4,5,6,7,8,9]})", {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}},
      {"a price that is no number keeps its amount",
       R"({"costList":[150,"lots",1500]})",
       {0, 0, 0, 0, 0, 0},
       {150, 500, 1500, 3000, 5000, 8000}},
  };
  for (const PromotionCase& c : cases) {
    // Nines appear in no expected result, so a bonus list that was not rewritten is noticed, as in
    // the case without config, which must give six zeros.
    app.gt.shopActiveAddList = {9, 9, 9, 9, 9, 9};
    // Amounts that are not given keep their old value, so without this reset one case's prices
    // would leak into the next.
    app.gt.shopCostList = defaults;
    backEnd.answer(test::kShopPath, promotion(c.data));
    configs.getShopViewConfig();
    app.settle();
    EXPECT_EQ(app.gt.shopActiveAddList, c.bonuses) << c.name;
    EXPECT_EQ(app.gt.shopCostList, c.costs) << c.name;
  }
}

TEST_F(ServiceConfigsTest, PromotionTimesAreKeptAsTheyCome) {
  struct Case {
    const char* data;
    Value start, end;
  } cases[] = {
      {R"({"starTime":1796083200,"endTime":1796169600})", 1796083200, 1796169600},
      {R"({"starTime":"1796083200","endTime":"2026-12-31 23:59:59"})", "1796083200", "2026-12-31 23:59:59"},
  };
  for (const Case& c : cases) {
    backEnd.answer(test::kShopPath, promotion(c.data));
    configs.getShopViewConfig();
    app.settle();
    EXPECT_EQ(app.gt.shopActiveStartTime, c.start) << c.data;
    EXPECT_EQ(app.gt.shopActiveEndTime, c.end) << c.data;
    // The kind is compared too, so a time sent as text must stay text even when it consists of
    // digits.
    EXPECT_EQ(app.gt.shopActiveStartTime.kind(), c.start.kind()) << c.data;
  }
}

TEST_F(ServiceConfigsTest, ChannelConfigurationIsPostedAndAppliedAsItComes) {
  backEnd.answer(test::kBankPath,
                 R"({"code":"200","data":{"withdraw_status":3,"withdraw_type":"7","pay_type":4}})");
  configs.getBankConfig();
  app.settle();
  // withdraw_status goes to withdrawWay, withdraw_type to withdrawChannel and pay_type to
  // payChannel. The names do not match one to one.
  EXPECT_EQ(app.gt.withdrawWay, 3);
  EXPECT_EQ(app.gt.withdrawChannel, "7") << "a text stays a text";
  EXPECT_EQ(app.gt.payChannel, 4);
  ASSERT_EQ(backEnd.received(test::kBankPath).size(), 1u);
  // The exact text matters: the channel is sent as a JSON number, without quotes.
  EXPECT_EQ(backEnd.received(test::kBankPath)[0].body, R"({"channel":10049})");
  EXPECT_EQ(backEnd.received(test::kBankPath)[0].contentType, "application/json");
}

// The path decides both where the body is set and which fetch the loop calls.
struct BadAnswer {
  const char* name;
  const char* path;
  std::string body;
};

TEST_F(ServiceConfigsTest, AnswersThatAreNotSuccessOrOfTheWrongShapeChangeNothing) {
  // 65 shifted left by 20 is 68,157,440 spaces, built once for the case with a huge body.
  const std::string huge(65u << 20, ' ');
  // Several answers are partly good, such as a wrong starTime beside a valid config, or [1,{},3].
  // They must change nothing at all, so an answer has to be checked in full before its first field
  // is stored.
  const BadAnswer cases[] = {
      {"service: code as a number", test::kServicePath, R"({"code":200,"data":{"customer":"91"}})"},
      {"service: not JSON", test::kServicePath, "<html>busy</html>"},
      {"service: a list", test::kServicePath, R"([{"code":"200"}])"},
      {"service: data a list", test::kServicePath, R"({"code":"200","data":["91"]})"},
      {"service: customer a number", test::kServicePath, R"({"code":"200","data":{"customer":91}})"},
      {"service: no numbers", test::kServicePath, R"({"code":"200","data":{"customer":",,"}})"},
      {"shop: dataType 2", test::kShopPath, promotion(R"({"config":[1,2,3,4,5,6]})", 2)},
      {"shop: code as a number", test::kShopPath, R"({"code":200,"data":{"dataType":1,"data":{}}})"},
      {"shop: promotion a list", test::kShopPath, promotion("[1,2]")},
      {"shop: config an object", test::kShopPath, promotion(R"({"config":{"a":1}})")},
      {"shop: a bonus that is a table", test::kShopPath, promotion(R"({"config":[1,{},3]})")},
      {"shop: starTime of the wrong kind", test::kShopPath, promotion(R"({"starTime":{},"config":[1]})")},
      {"shop: costList a text", test::kShopPath, promotion(R"({"costList":"100,200"})")},
      {"shop: huge body", test::kShopPath, huge},
      {"bank: code as a number", test::kBankPath,
       R"({"code":200,"data":{"withdraw_status":1,"withdraw_type":1,"pay_type":1}})"},
      {"bank: pay_type a table", test::kBankPath,
       R"({"code":"200","data":{"withdraw_status":1,"withdraw_type":1,"pay_type":{}}})"},
      {"bank: withdraw_type missing", test::kBankPath,
       R"({"code":"200","data":{"withdraw_status":1,"pay_type":1}})"},
      {"bank: data a list", test::kBankPath, R"({"code":"200","data":[1,1,1]})"},
  };
  // Values unlike the usual ones, so that a refused answer which resets a field is noticed as well
  // as one that fills it.
  app.gt.customer = "+910000000000";
  app.gt.shopActiveStartTime = 5;
  app.gt.shopActiveAddList = {1, 1, 1, 1, 1, 1};
  app.gt.withdrawWay = 2;
  app.gt.withdrawChannel = 2;
  // Taken once for the whole loop, so the fields must still hold these values after the last case.
  const Fields before(app.gt);
  for (const BadAnswer& c : cases) {
    backEnd.answer(c.path, c.body);
    // Clears the log so that "nothing changed" has to come from this case.
    app.console.str("");
    // Compares as std::string, since comparing two const char* would compare addresses rather than
    // text.
    if (c.path == std::string(test::kServicePath)) {
      // Refused answers use up the five minutes too. Without the 301 seconds, the later service
      // cases would send no request.
      app.clock.advance(301);
      configs.updateSeviceNumber();
    } else if (c.path == std::string(test::kShopPath)) {
      configs.getShopViewConfig();
    } else {
      configs.getBankConfig();
    }
    app.settle();
    EXPECT_TRUE(Fields(app.gt) == before) << c.name;
    EXPECT_TRUE(app.logged("nothing changed")) << c.name;
  }
}

TEST_F(ServiceConfigsTest, UnreachableBackEndChangesNothing) {
  // The address book still holds the url, so the requests are made and fail on the connection,
  // unlike the case without an address.
  backEnd.server.stop();
  const Fields before(app.gt);
  configs.updateSeviceNumber();
  configs.getShopViewConfig();
  configs.getBankConfig();
  app.settle();
  EXPECT_TRUE(Fields(app.gt) == before);
  EXPECT_TRUE(app.logged("updateSeviceNumber: no answer, nothing changed"));
  EXPECT_TRUE(app.logged("getBankConfig: no answer, nothing changed"));
}

TEST_F(ServiceConfigsTest, ASlowBackEndNeverHoldsTheFrameLoop) {
  backEnd.answer(test::kShopPath, promotion(R"({"config":[7]})"));
  backEnd.hold();
  configs.getShopViewConfig();
  // The answer is held until after this loop, so a pump() that waited for it would hang here.
  // Fifty calls must return with the request still pending and the bonuses still zero.
  for (int frame = 0; frame < 50; ++frame) app.client.pump();
  EXPECT_EQ(app.gt.shopActiveAddList, (std::vector<Value>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(app.client.pending(), 1u);
  backEnd.release();
  app.settle();
  // The delayed answer is applied once it arrives, with the single bonus padded to six.
  EXPECT_EQ(app.gt.shopActiveAddList, (std::vector<Value>{7, 0, 0, 0, 0, 0}));
}

TEST_F(ServiceConfigsTest, NoBackEndAddressSendsNothing) {
  // Neither the channel id nor the emptied book leads to a url now.
  app.gt.channelId = 42;
  app.urls.setIpConfigList(Value::table());
  configs.getShopViewConfig();
  configs.getBankConfig();
  // No settle() is needed: the requests must not even be queued, so the count is zero right after
  // the calls.
  EXPECT_EQ(app.client.pending(), 0u);
  EXPECT_TRUE(app.logged("address book has no back-end url"));
}

}  // namespace
}  // namespace felt
