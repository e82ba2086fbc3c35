#include "net/message_dump.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "base/json.h"

namespace felt {
namespace {

// Deeper than any real message; what lies below is not shown at all.
constexpr int kMaxDepth = 32;
// Digits of a phone number left readable, enough to tell two numbers apart.
constexpr std::size_t kPhoneDigitsShown = 4;

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Fields that never show: credentials, card data and identity documents.
bool isSecretField(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kWords{"password", "token", "secret", "pwd"};
  static constexpr std::array<std::string_view, 8> kFields{
      "smscode", "bankcardno", "creditcvv", "creditvalid", "cardyear", "cardmonth", "certid", "certtype"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view w) { return name.find(w) != name.npos; }) ||
         std::find(kFields.begin(), kFields.end(), name) != kFields.end();
}

// Phone numbers (the protocol spells one "modileNum").
bool isPhoneField(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kFields{"modilenum", "mobilenum", "mobile", "phone",
                                                           "phonenum"};
  return std::find(kFields.begin(), kFields.end(), name) != kFields.end();
}

Value maskedPhone(const Value& number) {
  const std::string text = number.toText();
  if (text.size() <= kPhoneDigitsShown) return Value("***");
  return Value("***" + text.substr(text.size() - kPhoneDigitsShown));
}

Value redacted(const Value& v, int depth) {
  const Table* t = v.asTable();
  if (!t) return v;
  if (depth > kMaxDepth) return Value("***");
  Value copy = Value::table();
  for (const auto& [key, field] : *t) {
    const std::string name = key.isText() ? lowered(key.asText()) : std::string();
    if (isSecretField(name)) {
      copy.set(key, Value("***"));
    } else if (isPhoneField(name) && !field.isTable()) {
      copy.set(key, maskedPhone(field));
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

}  // namespace felt
