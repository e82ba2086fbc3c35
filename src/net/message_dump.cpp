#include "net/message_dump.h"

#include <optional>

#include "base/json.h"
#include "core/dump_mask.h"

namespace felt {
namespace {

// Deeper than any real message; what lies below is not shown at all.
constexpr int kMaxDepth = 32;

Value redacted(const Value& v, int depth) {
  const Table* t = v.asTable();
  if (!t) return v;
  if (depth > kMaxDepth) return Value("***");
  Value copy = Value::table();
  for (const auto& [key, field] : *t) {
    if (std::optional<Value> masked = maskedField(key, field)) {
      copy.set(key, *masked);
    } else {
      copy.set(key, redacted(field, depth + 1));
    }
  }
  return copy;
}

}  // namespace

std::string dumpMessage(const Value& message) {
  return toJson(redacted(message, 0));
}

Value withoutPersonalData(const Value& message) {
  return redacted(message, 0);
}

}  // namespace felt
