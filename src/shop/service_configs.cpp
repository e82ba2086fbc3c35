/*
 * Fetches three back-end configurations over HTTP and copies the accepted ones into GlobalState: a
 * customer number, the shop's promotion and the payment channel codes. A public call sends its
 * request and returns; without a channel address it sends nothing. The answer comes later to the
 * matching handler, which passes it through successData, checks the fields it needs and only then
 * writes them. The three calls don't depend on each other and may come in any order.
 */
#include "shop/service_configs.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "session/msg_fields.h"

namespace felt {

namespace {

// Bounds the loops over the bonus and cost lists, so entries from the seventh on are neither
// checked nor read.
constexpr std::size_t kShopButtons = 6;

// A key outside the list part makes the two counts differ and the test fail. The empty table has 0
// of both, so it passes here and in isObject.
bool isList(const Value& v) {
  const Table* t = v.asTable();
  return t && t->size() == t->length();
}

// A JSON object: a table without list entries (the empty table counts).
bool isObject(const Value& v) {
  const Table* t = v.asTable();
  return t && (t->empty() || t->length() == 0);
}

// Infinite and not-a-number values give nothing, like values that are neither number nor text, so
// the caller can keep its old amount.
std::optional<double> numeric(const Value& v) {
  if (v.isNumber()) return std::isfinite(v.asNumber()) ? std::optional<double>(v.asNumber()) : std::nullopt;
  if (v.isText()) return numberFromText(v.asText());
  return std::nullopt;
}

// A number or a text: what the back end may send for a time or a code.
bool isScalar(const Value& v) {
  return v.isNumber() || v.isText();
}

// Splits at commas and drops empty pieces: "91,,92," gives "91" and "92". Blanks are not trimmed.
// Text without a comma is a single piece, and empty text gives an empty vector.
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

// `what` is kept as a bare pointer until the request ends, so callers must pass a string literal.
// A table argument is taken as the request itself, meaning that no answer came; anything else is a
// body that could not be parsed.
HttpFailure ServiceConfigs::failure(const char* what) {
  return [this, watch = life_.watch(), what](const Value& bodyOrRequest) {
    if (watch.destroyed()) return;
    log_.line(std::string(what) + ": " + (bodyOrRequest.isTable() ? "no answer" : "the answer is not JSON") +
              ", nothing changed");
  };
}

// The code is compared with the text "200". An empty data table passes, so each caller still has
// to check the fields it reads. The line is already written here, so callers just return on
// nothing.
std::optional<Value> ServiceConfigs::successData(const Value& answer, const char* what) {
  if (!isObject(answer) || answer.get("code") != Value("200") || !isObject(answer.get("data"))) {
    log_.line(std::string(what) + ": not a success answer, nothing changed");
    return std::nullopt;
  }
  return answer.get("data");
}

void ServiceConfigs::updateSeviceNumber() {
  const auto now = static_cast<std::int64_t>(std::floor(clock_.now()));
  // Exactly 300 seconds is still too early: after a request at 1000, a call at 1300 returns and
  // one at 1301 goes on.
  if (now - saved_.getLastGetServiceTime() <= kServiceNumberInterval) return;
  // Stored before the address check, so a call without a channel address starts the interval as
  // well.
  saved_.setLastGetServiceTime(now);
  if (urls_.getChannelUrl().empty()) return;  // the address book has logged why
  http_.getHttp(
      urls_.getServiceDataUrl(),
      [this, watch = life_.watch()](const Value& answer) {
        // The answer may arrive after this object is gone; the captured watch is asked before
        // `this` is touched.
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
  // The pick counts from 1, hence the -1 below: three numbers give 1 to 3 and index 0 to 2. The
  // return above keeps the range from being empty.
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
  const Table* entries = config.asTable();
  // The containers are checked as a whole first, so a bad answer changes no
  // field at all; the values in them are kept as they came (a number or a
  // text), the shop view reads them.
  bool shapeOk = isObject(promotion) && (start.isNil() || isScalar(start)) &&
                 (end.isNil() || isScalar(end)) && (config.isNil() || isList(config)) &&
                 (costs.isNil() || isList(costs));
  // List keys start at 1, so entry i is read with key i + 1. Without a config `entries` is null
  // and the loop is skipped.
  for (std::size_t i = 0; shapeOk && entries && i < entries->length() && i < kShopButtons; ++i) {
    shapeOk = isScalar(entries->get(Value(i + 1)));
  }
  if (!shapeOk) {
    log_.line("getShopViewConfig: promotion of the wrong shape, nothing changed");
    return;
  }

  // An absent time keeps its earlier value, whereas the bonus list below is replaced by every
  // accepted answer.
  if (!start.isNil()) gt_.shopActiveStartTime = start;
  if (!end.isNil()) gt_.shopActiveEndTime = end;
  // Six zeros with the first entries written over them (a list of exactly six
  // is thus taken whole); a missing list counts as empty.
  std::vector<Value> bonuses(kShopButtons, Value(0));
  // A config of {5, 10} gives 5, 10, 0, 0, 0, 0; of eight entries the last two are dropped.
  for (std::size_t i = 0; entries && i < entries->length() && i < kShopButtons; ++i) {
    bonuses[i] = entries->get(Value(i + 1));
  }
  gt_.shopActiveAddList = std::move(bonuses);

  // Amounts are overwritten in place and the list never grows. With {100, true, 300} the first and
  // third amounts change, the second stays and one line is logged. Without a costList all amounts
  // stay.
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
  // Applied as they come; the readers (isNewPayType, getNewPayTypeId)
  // convert the codes.
  const Value way = data->get("withdraw_status");
  const Value withdraw = data->get("withdraw_type");
  const Value pay = data->get("pay_type");
  // An absent code is nil and fails isScalar, so the three codes change together or not at all.
  if (!isScalar(way) || !isScalar(withdraw) || !isScalar(pay)) {
    log_.line("getBankConfig: a channel code is missing, nothing changed");
    return;
  }
  gt_.withdrawWay = way;
  gt_.withdrawChannel = withdraw;
  gt_.payChannel = pay;
}

}  // namespace felt
