#pragma once

#include <optional>
#include <string_view>

#include "base/value.h"

namespace felt {

// What a logged field shows instead of personal data: credentials (any key
// naming a password, token or secret, and the SMS code), card numbers, CVVs,
// card dates and certificate ids as "***", phone numbers as "***" and their
// last four digits. nullopt for a field that shows as it is. Keys compare
// without case; a phone field holding a table is walked, not masked.
std::optional<Value> maskedField(const Value& key, const Value& value);

// Which of those a field is, by its key alone: what a masker that keeps the
// value's shape (a tape) needs to know.
enum class PersonalField { None, Secret, Phone };
PersonalField personalField(std::string_view key);

}  // namespace felt
