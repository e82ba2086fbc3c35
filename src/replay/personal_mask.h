#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/value.h"
#include "core/dump_mask.h"
#include "net/proto_schema.h"

namespace felt::replay {

// Masks personal data for a tape so that the tape still replays: every
// credential, card field and phone number (the fields the trace masks) is
// replaced by a placeholder of the same length and kind, the same one each
// time the same value is met, drawn from a keyed digest whose key lives only
// in memory. A module replayed from the tape compares, stores and sends the
// placeholders as it did the values, frames keep their sizes, and the trace
// masks a placeholder as it masked the value (a phone keeps its last digits).
class PersonalMask {
 public:
  PersonalMask();  // a fresh random key

  // The placeholder of `value`: each digit and letter drawn anew (of the same
  // class), punctuation kept; of a phone number the last four kept too.
  std::string placeholder(std::string_view value, PersonalField kind) const;
  // A copy of `value` with every personal field, at any depth, replaced by
  // its placeholder; integers stay integers of as many digits.
  Value masked(const Value& value) const;
  // Masks the personal string fields of a protobuf body of `schema` in place.
  // A body that does not read under its schema is left as it is: the client
  // sees no field of it either.
  void maskBody(const MessageSchema& schema, std::string& body) const;

 private:
  std::array<std::uint8_t, 32> key_{};
};

}  // namespace felt::replay
