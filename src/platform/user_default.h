#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "base/line_sink.h"
#include "platform/file_utils.h"

namespace felt {

// The persistent per-app store of texts, integers and booleans by key. Kept
// as one JSON object in the writable directory; every change replaces the
// file atomically, so a crash mid-write keeps the earlier contents.
//
// A missing file starts empty. A file that cannot be read or parsed is moved
// aside (the name plus ".corrupt-<n>") with one line to the sink, and the
// store starts empty; if it cannot be moved aside, changes stay in memory
// only, so the old data is never overwritten.
//
// Reads convert between kinds the way stored settings are used: an integer
// or a boolean reads as its text; a text that is a whole decimal integer reads
// as that integer; "true"/"false" read as booleans. Anything else gives the
// caller's default.
class UserDefault {
 public:
  static constexpr const char* kFileName = "UserDefault.json";

  UserDefault(const FileUtils& files, LineSink& sink, std::string fileName = kFileName);

  std::string getStringForKey(const std::string& key, const std::string& def = "") const;
  void setStringForKey(const std::string& key, const std::string& value);
  std::int64_t getIntegerForKey(const std::string& key, std::int64_t def = 0) const;
  void setIntegerForKey(const std::string& key, std::int64_t value);
  bool getBoolForKey(const std::string& key, bool def = false) const;
  void setBoolForKey(const std::string& key, bool value);
  void deleteValueForKey(const std::string& key);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  // Every change is already on disk; this writes again (and reports) for
  // callers that ask.
  bool flush();

  const std::string& filePath() const { return path_; }

 private:
  using Stored = std::variant<std::string, std::int64_t, bool>;
  void load();
  void moveAside(const std::string& why);
  void set(const std::string& key, Stored value);
  bool save();

  const FileUtils& files_;
  LineSink& sink_;
  std::string path_;
  std::map<std::string, Stored> values_;
  bool persist_ = true;
};

}  // namespace felt
