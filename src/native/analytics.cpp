#include "native/analytics.h"

#include <cmath>

#include "base/json.h"
#include "platform/clock.h"
#include "platform/user_default.h"

namespace felt {

std::int64_t getChannelIndex(std::int64_t channelId) {
  std::int64_t index = channelId / 10000;
  return index == 0 ? 1 : index;
}

namespace {

// Ids are keyed by their text form; integral numbers print without a fraction.
std::string idText(const Value& id) {
  if (id.isNumber() && !id.isInteger()) {
    double d = id.asNumber();
    if (std::isfinite(d) && d == std::floor(d)) return Value(static_cast<std::int64_t>(d)).toText();
  }
  return id.toText();
}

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

}  // namespace felt
