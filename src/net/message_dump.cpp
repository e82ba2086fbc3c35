#include "net/message_dump.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "base/json.h"

namespace felt {
namespace {

bool isSecretKey(const Value& key) {
  if (!key.isText()) return false;
  std::string lower = key.asText();
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static constexpr std::array<std::string_view, 5> kWords{"password", "token", "secret", "smscode", "pwd"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

Value redacted(const Value& v, int depth) {
  const Table* t = v.asTable();
  if (!t || depth > 32) return v;
  Value copy = Value::table();
  for (const auto& [key, field] : *t)
    copy.set(key, isSecretKey(key) ? Value("***") : redacted(field, depth + 1));
  return copy;
}

}  // namespace

std::string dumpMessage(const Value& message) {
  return toJson(redacted(message, 0));
}

}  // namespace felt
