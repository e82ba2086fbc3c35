/*
 * Counts game openings in a JSON record kept in the user defaults, and reports marketing events to
 * the Android host. Counting loads the whole record, raises its counters and writes it back within
 * one call, so no count is held in memory between calls. An update event goes from channel id to
 * channel index to token and ends in adEvent, which drops a token that is empty or not a text.
 */
#include "native/analytics.h"

#include <fmt/format.h>

#include <cmath>

#include "base/json.h"
#include "core/global_state.h"
#include "platform/clock.h"
#include "platform/host_classes.h"
#include "platform/native_bridge.h"
#include "platform/user_default.h"

namespace felt {

std::int64_t getChannelIndex(std::int64_t channelId) {
  // Integer division: 20001 gives 2, while 9999 gives 0 and is lifted to 1.
  std::int64_t index = channelId / 10000;
  return index == 0 ? 1 : index;
}

namespace {

// Ids are keyed by their text form; integral numbers print without a fraction.
std::string idText(const Value& id) {
  // 5.0 goes through an integer so that it shares the key "5" with the integer 5; 2.5 keeps its
  // own text. Infinity and NaN are stopped before the cast.
  if (id.isNumber() && !id.isInteger()) {
    double d = id.asNumber();
    if (std::isfinite(d) && d == std::floor(d)) return Value(static_cast<std::int64_t>(d)).toText();
  }
  return id.toText();
}

// Callers bump the returned entry without storing it again, so the counting relies on it sharing
// one table with the entry in `parent`.
Value counterIn(const Value& parent, const std::string& key) {
  Value entry = parent.get(key);
  if (!entry.isTable()) {
    entry = Value::table();
    entry.set("number", 0);
    parent.set(key, entry);
  }
  return entry;
}

void bump(const Value& entry) {
  entry.set("number", entry.get("number").asInteger() + 1);
}

}  // namespace

// For game 7 and product 3 a fresh record gets "7": {"number": 1, "3": {"number": 1}}. A second
// call for game 7 without a product makes the outer number 2 and leaves the inner one at 1.
void dealClicksData(UserDefault& store, const Clock& clock, LineSink& log, const Value& userId,
                    const Value& gameId, const Value& productId) {
  if (gameId.isNil()) return;
  const std::string game = idText(gameId);
  const std::string product = productId.isNil() ? "-1" : idText(productId);

  Value record = Value::table();
  const std::string stored = store.getStringForKey(kClicksDataKey, "");
  if (!stored.empty()) {
    std::string error;
    std::optional<Value> parsed = parseJson(stored, &error);
    if (parsed && parsed->isTable()) {
      record = *parsed;
    } else {
      log.line("dealClicksData: stored clicksData is not a JSON object, starting afresh: " +
               (parsed ? std::string("not an object") : error));
    }
  }

  // Counts are not split by user: another `userId` replaces the stamp and the totals run on.
  record.set("uid", userId);
  record.set("date", static_cast<std::int64_t>(std::floor(clock.now())));
  Value gameEntry = counterIn(record, game);
  bump(gameEntry);
  if (product != "-1") bump(counterIn(gameEntry, product));

  const std::string text = toJson(record);
  store.setStringForKey(kClicksDataKey, text);
  log.line("dealClicksData: " + text);
}

void sendClicksData(const Value&, std::int64_t, const std::string&) {}

UpdateEventTokens UpdateEventTokens::fromSettings(const Value& settings) {
  UpdateEventTokens tokens;
  auto read = [&settings](const char* key, std::array<std::string, 2>& into) {
    Value list = settings.get(key);
    // The lists in the settings count from 1, the arrays from 0.
    for (std::size_t i = 0; i < into.size(); ++i) into[i] = list.get(Value(i + 1)).asText();
  };
  read("adEventUpdateTokens", tokens.started);
  read("adEventUpdateFailNetworkTokens", tokens.failNetwork);
  read("adEventUpdateFailDownloadTokens", tokens.failDownload);
  return tokens;
}

Analytics::Analytics(GlobalState& gt, NativeBridge& bridge, LineSink& log,
                     std::function<std::int64_t()> channelId, std::function<Value(const Value&)> metaData,
                     UpdateEventTokens tokens)
    : gt_(gt),
      bridge_(bridge),
      log_(log),
      channelId_(std::move(channelId)),
      metaData_(std::move(metaData)),
      tokens_(std::move(tokens)) {}

bool Analytics::doAppsFlyerTrackEvent(const std::string& eventName, const std::string& eventValue) {
  // Logged before the platform test, so this line appears off Android too.
  log_.line("AF_STORE " + (metaData_ ? metaData_(Value("AF_STORE")).toText() : std::string("nil")));
  if (!gt_.isAndroidPlatform()) return false;
  log_.line("doAppsFlyerTrackEvent " + eventName + " " + eventValue);
  return bridge_.callStaticMethod(host::kActivity, "doAppsFlyerTrackEvent", {eventName, eventValue}).ok;
}

// The nil that tokenOf gives for an index outside its table fails isText and ends here, like an
// empty text.
void Analytics::adEvent(const Value& token) {
  if (!token.isText() || token.asText().empty()) {
    log_.line(fmt::format("adEvent: the event token is empty, nothing reported (channel index {})",
                          getChannelIndex()));
    return;
  }
  if (!gt_.isAndroidPlatform()) return;
  bridge_.callStaticMethod(host::kActivity, "adEvent", {token.asText()});
}

void Analytics::adEventRevenue(const Value& token, double revenue) {
  if (!gt_.isAndroidPlatform()) return;
  bridge_.callStaticMethod(host::kActivity, "adEventRevenue", {token.asText(), static_cast<float>(revenue)});
}

// Channel 20001 has index 2 and reads table[1]; channel 30000 has index 3, past the two entries,
// and gives nil.
Value Analytics::tokenOf(const std::array<std::string, 2>& table) const {
  const std::int64_t index = getChannelIndex();
  if (index < 1 || index > static_cast<std::int64_t>(table.size())) return Value();
  return Value(table[static_cast<std::size_t>(index - 1)]);
}

}  // namespace felt
