/*
 * Keeps settings in a map and mirrors the whole map to one JSON file. The constructor loads it,
 * getters read only memory, and setters pass through set to changed, which saves at once or leaves
 * pending_ set for tick, flush or the destructor. When a bad file cannot be moved aside, persist_
 * goes false and save stops touching the disk.
 */
#include "platform/user_default.h"

#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

namespace felt {

namespace fs = std::filesystem;

UserDefault::UserDefault(const FileUtils& files, LineSink& sink, std::string fileName, const Clock* clock)
    : files_(files), sink_(sink), path_(files.getWritablePath() + fileName), clock_(clock) {
  // Back-dating by one interval lets the first change be written at once: a clock at 50.0 gives a
  // last write of 49.0.
  if (clock_) lastWrite_ = clock_->now() - kWriteInterval;
  load();
}

UserDefault::~UserDefault() {
  if (pending_) save();
}

void UserDefault::load() {
  std::error_code ec;
  // Only a definite absence counts as a missing file. If the check itself fails, the code goes on
  // and the path is treated as unreadable.
  if (!fs::exists(path_, ec) && !ec) return;
  std::optional<std::string> text =
      fs::is_regular_file(path_, ec) ? files_.getStringFromFile(path_) : std::nullopt;
  if (!text) return moveAside("cannot be read");
  // The false argument turns parse exceptions off, so bad JSON comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return moveAside("is not a JSON object");
  for (const auto& [key, item] : doc.items()) {
    if (item.is_string()) {
      values_[key] = item.get<std::string>();
    } else if (item.is_boolean()) {
      values_[key] = item.get<bool>();
    } else if (item.is_number_integer()) {
      values_[key] = item.get<std::int64_t>();
    } else {
      // One null, fraction, array or object rejects the whole file, including the entries already
      // read, which moveAside clears.
      return moveAside("holds a value that is not a text, an integer or a boolean under \"" + key + "\"");
    }
  }
}

void UserDefault::moveAside(const std::string& why) {
  values_.clear();
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    std::string aside = path_ + ".corrupt-" + std::to_string(n);
    // The first free number is taken, so earlier rejects survive: with ".corrupt-1" present,
    // ".corrupt-2" is used.
    if (fs::exists(aside, ec)) continue;
    fs::rename(path_, aside, ec);
    if (!ec) {
      sink_.line("UserDefault: " + path_ + " " + why + "; moved to " + aside + ", starting with defaults");
      return;
    }
    break;
  }
  // A later save would replace the very file that could not be moved, so writing is switched off
  // for this object's lifetime.
  persist_ = false;
  sink_.line("UserDefault: " + path_ + " " + why +
             " and cannot be moved aside; starting with defaults, changes are kept in memory only");
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&it->second)) return std::to_string(*i);
  return std::get<bool>(it->second) ? "true" : "false";
}

std::int64_t UserDefault::getIntegerForKey(const std::string& key, std::int64_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* i = std::get_if<std::int64_t>(&it->second)) return *i;
  if (auto* s = std::get_if<std::string>(&it->second)) {
    std::int64_t parsed = 0;
    const char* end = s->data() + s->size();
    auto [ptr, ec] = std::from_chars(s->data(), end, parsed);
    // The whole text must be consumed: "12" gives 12, while "12px", an empty text or a number too
    // large for 64 bits gives the default.
    if (ec == std::errc() && ptr == end && !s->empty()) return parsed;
  }
  return def;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  // Integers are not converted, so a stored 1 yields the default.
  if (auto* s = std::get_if<std::string>(&it->second)) {
    if (*s == "true") return true;
    if (*s == "false") return false;
  }
  return def;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
  set(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, std::int64_t value) {
  set(key, value);
}
void UserDefault::setBoolForKey(const std::string& key, bool value) {
  set(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
  if (values_.erase(key) != 0) changed();
}

void UserDefault::set(const std::string& key, Stored value) {
  auto it = values_.find(key);
  // An equal value causes no write. The kind is compared too, so replacing the text "1" with the
  // integer 1 is a change.
  if (it != values_.end() && it->second == value) return;
  values_[key] = std::move(value);
  changed();
}

void UserDefault::changed() {
  pending_ = true;
  // With a last write at 10.0, a change at 10.5 waits and the first tick at or after 11.0 saves
  // it.
  if (!clock_ || clock_->now() - lastWrite_ >= kWriteInterval) save();
}

void UserDefault::tick() {
  // clock_ is not null once pending_ is true here: without a clock, changed saves immediately and
  // save clears the flag.
  if (pending_ && clock_->now() - lastWrite_ >= kWriteInterval) save();
}

bool UserDefault::flush() {
  return save();
}

bool UserDefault::save() {
  // Cleared before the outcome is known, so tick does not retry a failed write; the value goes out
  // with the next change or flush.
  pending_ = false;
  if (clock_) lastWrite_ = clock_->now();
  if (!persist_) return false;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& entry : values_) {
    std::visit([&](const auto& v) { doc[entry.first] = v; }, entry.second);
  }
  // Replace invalid UTF-8 rather than throw: keys are arbitrary bytes.
  std::string text = doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
  if (files_.writeStringToFileAtomic(text, path_)) return true;
  sink_.line("UserDefault: cannot write " + path_ + "; the change is kept in memory only");
  return false;
}

}  // namespace felt
