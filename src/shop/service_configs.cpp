#include "shop/service_configs.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "session/msg_fields.h"

namespace felt {

namespace {

constexpr std::size_t kShopButtons = 6;

bool isList(const Value& v) {
  const Table* t = v.asTable();
  return t && t->size() == t->length();
}

// A JSON object: a table without list entries (the empty table counts).
bool isObject(const Value& v) {
  const Table* t = v.asTable();
  return t && (t->empty() || t->length() == 0);
}

std::optional<double> numeric(const Value& v) {
  if (v.isNumber()) return std::isfinite(v.asNumber()) ? std::optional<double>(v.asNumber()) : std::nullopt;
  if (v.isText()) return numberFromText(v.asText());
  return std::nullopt;
}

// A whole number, or a text holding one.
std::optional<std::int64_t> whole(const Value& v) {
  std::optional<double> d = numeric(v);
  if (!d || *d != std::floor(*d) || std::fabs(*d) > 9.0e15) return std::nullopt;
  return static_cast<std::int64_t>(*d);
}

std::vector<std::string> nonEmptyPieces(std::string_view text) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    if (!piece.empty()) pieces.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return pieces;
}

}  // namespace

ServiceConfigs::ServiceConfigs(GlobalState& gt, HttpJson& http, CCPackageDefine& urls, SavedLogin& saved,
                               const Clock& clock, Random& random, LineSink& log)
    : gt_(gt), http_(http), urls_(urls), saved_(saved), clock_(clock), random_(random), log_(log) {}

HttpFailure ServiceConfigs::failure(const char* what) {
  return [this, watch = life_.watch(), what](const Value& bodyOrRequest) {
    if (watch.destroyed()) return;
    log_.line(std::string(what) + ": " + (bodyOrRequest.isTable() ? "no answer" : "the answer is not JSON") +
              ", nothing changed");
  };
}

std::optional<Value> ServiceConfigs::successData(const Value& answer, const char* what) {
  if (!isObject(answer) || answer.get("code") != Value("200") || !isObject(answer.get("data"))) {
    log_.line(std::string(what) + ": not a success answer, nothing changed");
    return std::nullopt;
  }
  return answer.get("data");
}

void ServiceConfigs::updateSeviceNumber() {
  const auto now = static_cast<std::int64_t>(std::floor(clock_.now()));
  if (now - saved_.getLastGetServiceTime() <= kServiceNumberInterval) return;
  saved_.setLastGetServiceTime(now);
  if (urls_.getChannelUrl().empty()) return;  // the address book has logged why
  http_.getHttp(
      urls_.getServiceDataUrl(),
      [this, watch = life_.watch()](const Value& answer) {
        if (!watch.destroyed()) onServiceList(answer);
      },
      failure("updateSeviceNumber"), kFetchTimeout);
}

void ServiceConfigs::onServiceList(const Value& answer) {
  std::optional<Value> data = successData(answer, "updateSeviceNumber");
  if (!data) return;
  const Value customer = data->get("customer");
  const std::vector<std::string> numbers =
      customer.isText() ? nonEmptyPieces(customer.asText()) : std::vector<std::string>();
  if (numbers.empty()) {
    log_.line("updateSeviceNumber: no customer number in the answer, nothing changed");
    return;
  }
  const auto pick = getRangeRandom(random_, 1, static_cast<std::int64_t>(numbers.size()));
  gt_.customer = "+" + numbers[static_cast<std::size_t>(pick - 1)];
}

void ServiceConfigs::getShopViewConfig() {
  if (urls_.getChannelUrl().empty()) return;
  http_.getHttp(
      urls_.getShopViewConfigUrl(),
      [this, watch = life_.watch()](const Value& answer) {
        if (!watch.destroyed()) onShopViewConfig(answer);
      },
      failure("getShopViewConfig"), kFetchTimeout);
}

void ServiceConfigs::onShopViewConfig(const Value& answer) {
  std::optional<Value> data = successData(answer, "getShopViewConfig");
  if (!data) return;
  if (data->get("dataType") != Value(1)) {
    log_.line("getShopViewConfig: not a deposit promotion, nothing changed");
    return;
  }
  const Value promotion = data->get("data");
  const Value start = promotion.get("starTime");
  const Value end = promotion.get("endTime");
  const Value config = promotion.get("config");
  const Value costs = promotion.get("costList");
  const std::optional<std::int64_t> startTime = whole(start);
  const std::optional<std::int64_t> endTime = whole(end);

  // Checked as a whole first, so a bad answer changes no field at all.
  std::vector<double> bonuses(kShopButtons, 0);
  bool shapeOk = isObject(promotion) && (start.isNil() || startTime) && (end.isNil() || endTime) &&
                 (config.isNil() || isList(config)) && (costs.isNil() || isList(costs));
  if (shapeOk && config.isTable()) {
    const Table& entries = *config.asTable();
    for (std::size_t i = 0; i < entries.length() && i < kShopButtons && shapeOk; ++i) {
      std::optional<double> bonus = numeric(entries.get(Value(i + 1)));
      if (bonus) bonuses[i] = *bonus;
      shapeOk = bonus.has_value();
    }
  }
  if (!shapeOk) {
    log_.line("getShopViewConfig: promotion of the wrong shape, nothing changed");
    return;
  }

  if (startTime) gt_.shopActiveStartTime = *startTime;
  if (endTime) gt_.shopActiveEndTime = *endTime;
  gt_.shopActiveAddList = bonuses;
  if (const Table* list = costs.asTable()) {
    bool skipped = false;
    for (std::size_t i = 0; i < list->length() && i < kShopButtons && i < gt_.shopCostList.size(); ++i) {
      if (std::optional<double> amount = numeric(list->get(Value(i + 1)))) {
        gt_.shopCostList[i] = *amount;
      } else {
        skipped = true;
      }
    }
    if (skipped) log_.line("getShopViewConfig: a costList entry is not a number, its amount kept");
  }
}

void ServiceConfigs::getBankConfig() {
  if (urls_.getChannelUrl().empty()) return;
  Value body = Value::table();
  body.set("channel", gt_.channelId);
  http_.postHttp(
      urls_.getBankConfigUrl(),
      [this, watch = life_.watch()](const Value& answer) {
        if (!watch.destroyed()) onBankConfig(answer);
      },
      failure("getBankConfig"), body);
}

void ServiceConfigs::onBankConfig(const Value& answer) {
  std::optional<Value> data = successData(answer, "getBankConfig");
  if (!data) return;
  const std::optional<std::int64_t> way = whole(data->get("withdraw_status"));
  const std::optional<std::int64_t> withdraw = whole(data->get("withdraw_type"));
  const std::optional<std::int64_t> pay = whole(data->get("pay_type"));
  auto fits = [](const std::optional<std::int64_t>& v) { return v && *v >= INT32_MIN && *v <= INT32_MAX; };
  if (!fits(way) || !fits(withdraw) || !fits(pay)) {
    log_.line("getBankConfig: channel configuration of the wrong shape, nothing changed");
    return;
  }
  gt_.withdrawWay = static_cast<int>(*way);
  gt_.withdrawChannel = static_cast<int>(*withdraw);
  gt_.payChannel = static_cast<int>(*pay);
}

}  // namespace felt
