#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace felt {

class UserDefault;

// One language's display texts, in the order the tables are kept.
using StringTable = std::vector<std::pair<std::string_view, std::string_view>>;

// The display texts of the client in English and Hindi and the language of
// this run. Both tables carry the same keys.
class LanguageString {
 public:
  // The user-defaults key the updated modules write the chosen language to.
  static constexpr const char* kLanguageKey = "language";

  // Chooses the run's language once: the stored "language" text when
  // switching is allowed, else English. A stored name other than "English"
  // or "Hindi" counts as English, so every lookup has a table.
  static LanguageString load(const UserDefault& store, bool isCanSwitchLanguage);
  // The same rule on a stored text ("" when the key is not set).
  static std::string chooseLanguage(const std::string& stored, bool isCanSwitchLanguage);

  explicit LanguageString(std::string language) : language_(std::move(language)) {}

  const std::string& language() const { return language_; }
  static const StringTable& English();
  static const StringTable& Hindi();
  static const StringTable& tableOf(const std::string& language);

  // The text of `key` in the run's language; "" for an unknown key.
  std::string get(std::string_view key) const { return lookup(language_, key); }
  static std::string lookup(const std::string& language, std::string_view key);

 private:
  std::string language_;
};

}  // namespace felt
