/*
 * Decides from a field's name alone whether its value is personal, and supplies the text shown in
 * its place. The name is lowercased once and then tested against the secret and phone lists, so
 * entries in those lists must be lowercase.
 */
#include "core/dump_mask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace felt {
namespace {

// Digits of a phone number left readable, enough to tell two numbers apart.
constexpr std::size_t kPhoneDigitsShown = 4;

std::string lowered(std::string text) {
  // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Fields that never show: credentials, card data and identity documents.
bool isSecretField(std::string_view name) {
  // These match anywhere in the name, so "accesstoken" is caught; the names in kFields must match
  // whole.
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
  // Text this short would otherwise appear in full: "1234" gives "***", while "5551234" gives
  // "***1234".
  if (text.size() <= kPhoneDigitsShown) return Value("***");
  return Value("***" + text.substr(text.size() - kPhoneDigitsShown));
}

}  // namespace

PersonalField personalField(std::string_view key) {
  const std::string name = lowered(std::string(key));
  if (isSecretField(name)) return PersonalField::Secret;
  if (isPhoneField(name)) return PersonalField::Phone;
  return PersonalField::None;
}

std::optional<Value> maskedField(const Value& key, const Value& value) {
  if (!key.isText()) return std::nullopt;
  switch (personalField(key.asText())) {
    case PersonalField::Secret:
      // Replaces a value of any kind, so a table under a secret key is hidden whole.
      return Value("***");
    case PersonalField::Phone:
      if (!value.isTable()) return maskedPhone(value);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace felt
