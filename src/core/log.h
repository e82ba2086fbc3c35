#pragma once

#include <array>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "base/trace.h"
#include "base/value.h"
#include "core/global_state.h"
#include "core/value_arg.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/native_bridge.h"

namespace felt {

// What the log needs of the engine's texture cache; the engine owns the cache.
struct TextureCacheHooks {
  std::function<std::string()> describe;
  std::function<void()> releaseAll;
};

// How console lines look. Tests and pipes read plain lines; the app adds a
// time stamp, folds a line repeated many times into one with a count, and
// colours failures on a terminal.
struct ConsoleStyle {
  bool timestamps = false;
  bool collapseRepeats = false;
  bool colour = false;
};

// Every diagnostic line of the client. Debug builds print to the console and,
// on Android where the host grants a storage folder, append to a per-run log
// file whose number is bounded by the "KZTemp" index. Release builds
// (debugMode false) produce nothing anywhere.
class Log final : public LineSink {
 public:
  static constexpr const char* kConsolePrefix = "------felt:";
  static constexpr const char* kIndexFile = "KZTemp";

  Log(GlobalState& gt, const FileUtils& files, NativeBridge& bridge, const Clock& clock,
      std::ostream& console);

  void attachTrace(Trace* trace) { trace_ = trace; }
  void setTextureCache(TextureCacheHooks hooks) { textures_ = std::move(hooks); }
  void setConsoleStyle(ConsoleStyle style) { style_ = style; }
  // Writes the count of a line still being repeated; the app calls it at exit.
  void flushConsole();

  // The message, a blank, then each argument's text and a blank; a nil
  // argument ends the list.
  void log(std::string_view message, std::span<const Value> args);
  template <ValueArg... Args>
  void log(std::string_view message, const Args&... args) {
    const std::array<Value, sizeof...(Args)> values{Value(args)...};
    log(message, std::span<const Value>(values));
  }
  void line(std::string_view text) override { log(text, std::span<const Value>()); }

  void writeLog2File(std::string_view message);
  std::string getLogFileName();
  bool canWriteLog();

  // `caller` is the source position the script runtime reports for the call.
  void dump(const Value& value, const Value& description = Value(), const Value& nesting = Value(),
            std::string_view caller = "");
  void printTable(const Value& table);
  void printMemory();
  void releaseSceneMemory();

 private:
  std::string localTime(const char* format) const;
  void consoleLine(const std::string& text);
  void maintainIndex();

  GlobalState& gt_;
  const FileUtils& files_;
  NativeBridge& bridge_;
  const Clock& clock_;
  std::ostream& console_;
  Trace* trace_ = nullptr;
  TextureCacheHooks textures_;
  ConsoleStyle style_;
  std::string lastConsoleLine_;
  std::size_t repeats_ = 0;
};

}  // namespace felt
