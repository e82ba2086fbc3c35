#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "net/proto_schema.h"

namespace felt::replay {

// Which message types can hold personal data (a string field the trace
// masks, at any depth), each worked out once: most frames hold none and
// need no masking walk. Forgets what it knew when the codec's schemas move.
class PersonalSchemas {
 public:
  bool holdsPersonalData(const MessageSchema& schema);

 private:
  bool walk(const MessageSchema& schema, std::unordered_set<const MessageSchema*>& seen);

  std::uint64_t generation_ = 0;
  std::unordered_map<const MessageSchema*, bool> known_;
};

}  // namespace felt::replay
