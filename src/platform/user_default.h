#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "base/line_sink.h"
#include "platform/clock.h"
#include "platform/file_utils.h"

namespace felt {

// The persistent per-app store of texts, integers and booleans by key. Kept
// as one JSON object in the writable directory; a write replaces the file
// atomically, so a crash mid-write keeps the earlier contents.
//
// Without a clock every change is written at once. With one, durable writes
// are coalesced: a change is written at once if the last write is a second
// old, else it waits for tick() to find its second up (login's several
// settings make one write, not five fsyncs on the loop thread). flush()
// writes at once (the app calls it on going to the background), and so does
// the destructor for a change still waiting.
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

  static constexpr double kWriteInterval = 1.0;

  UserDefault(const FileUtils& files, LineSink& sink, std::string fileName = kFileName,
              const Clock* clock = nullptr);
  ~UserDefault();
  UserDefault(const UserDefault&) = delete;
  UserDefault& operator=(const UserDefault&) = delete;

  std::string getStringForKey(const std::string& key, const std::string& def = "") const;
  void setStringForKey(const std::string& key, const std::string& value);
  std::int64_t getIntegerForKey(const std::string& key, std::int64_t def = 0) const;
  void setIntegerForKey(const std::string& key, std::int64_t value);
  bool getBoolForKey(const std::string& key, bool def = false) const;
  void setBoolForKey(const std::string& key, bool value);
  void deleteValueForKey(const std::string& key);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  // Writes now (also when nothing waits) and reports whether it worked.
  bool flush();
  // Writes a waiting change once its second is up; called every frame.
  void tick();
  bool hasPendingWrite() const { return pending_; }

  const std::string& filePath() const { return path_; }

 private:
  using Stored = std::variant<std::string, std::int64_t, bool>;
  void load();
  void moveAside(const std::string& why);
  void set(const std::string& key, Stored value);
  void changed();
  bool save();

  const FileUtils& files_;
  LineSink& sink_;
  std::string path_;
  std::map<std::string, Stored> values_;
  bool persist_ = true;
  const Clock* clock_;
  bool pending_ = false;
  double lastWrite_ = -kWriteInterval;
};

}  // namespace felt
