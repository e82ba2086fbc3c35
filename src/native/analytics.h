#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/line_sink.h"
#include "base/value.h"

namespace felt {

class Clock;
class NativeBridge;
class UserDefault;
struct GlobalState;

// The channel id divided by 10000, fraction dropped; 0 counts as 1. Token
// tables of the attribution service are indexed by it.
std::int64_t getChannelIndex(std::int64_t channelId);

// The user-defaults key of the click statistics record.
inline constexpr const char* kClicksDataKey = "clicksData";

// Counts one opening of `gameId` (and of `productId` inside it, unless the
// product is nil or -1) in the persisted click record, stamped with `userId`
// and the current second. A nil game id counts nothing. A stored record that
// is not a JSON object is logged and replaced by a fresh one, so one bad
// write never stops the counting.
void dealClicksData(UserDefault& store, const Clock& clock, LineSink& log, const Value& userId,
                    const Value& gameId, const Value& productId = {});

// The back end no longer takes click statistics; the call stays for its
// callers and sends nothing.
void sendClicksData(const Value& clickId, std::int64_t clickCount, const std::string& message);

// Attribution tokens of the module-update events, by channel index 1 and 2.
// Build settings: keys "adEventUpdateTokens", "adEventUpdateFailNetworkTokens"
// and "adEventUpdateFailDownloadTokens" of gt's `extra`, each a list of two texts.
struct UpdateEventTokens {
  std::array<std::string, 2> started;
  std::array<std::string, 2> failNetwork;
  std::array<std::string, 2> failDownload;

  static UpdateEventTokens fromSettings(const Value& settings);
};

// Marketing events passed to the host activity, which hands them to the
// tracking services. Calls go out on Android only; elsewhere nothing leaves
// the client, though the empty-token line is still logged.
class Analytics {
 public:
  // `channelId` is getChannelId; `metaData` reads a package metadata entry.
  Analytics(GlobalState& gt, NativeBridge& bridge, LineSink& log, std::function<std::int64_t()> channelId,
            std::function<Value(const Value& key)> metaData, UpdateEventTokens tokens);

  // True when the host took the event; false otherwise (the script form
  // returns nothing then).
  bool doAppsFlyerTrackEvent(const std::string& eventName, const std::string& eventValue);
  void adEvent(const Value& token);
  // Passed on even with an empty token.
  void adEventRevenue(const Value& token, double revenue);
  std::int64_t getChannelIndex() const { return felt::getChannelIndex(channelId_()); }
  void adEventUpdate() { adEvent(tokenOf(tokens_.started)); }
  void adEventUpdateFailNetwork() { adEvent(tokenOf(tokens_.failNetwork)); }
  void adEventUpdateFailDownload() { adEvent(tokenOf(tokens_.failDownload)); }

 private:
  Value tokenOf(const std::array<std::string, 2>& table) const;

  GlobalState& gt_;
  NativeBridge& bridge_;
  LineSink& log_;
  std::function<std::int64_t()> channelId_;
  std::function<Value(const Value&)> metaData_;
  UpdateEventTokens tokens_;
};

}  // namespace felt
