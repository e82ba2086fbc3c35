#pragma once

#include <optional>

#include "base/value.h"

namespace felt {

// What a logged field shows instead of personal data: credentials (any key
// naming a password, token or secret, and the SMS code), card numbers, CVVs,
// card dates and certificate ids as "***", phone numbers as "***" and their
// last four digits. nullopt for a field that shows as it is. Keys compare
// without case; a phone field holding a table is walked, not masked.
std::optional<Value> maskedField(const Value& key, const Value& value);

}  // namespace felt
