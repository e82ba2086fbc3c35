#pragma once

#include <cstdint>
#include <string>

#include "base/line_sink.h"
#include "base/value.h"

namespace felt {

class Clock;
class UserDefault;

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

}  // namespace felt
