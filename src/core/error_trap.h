#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/value.h"
#include "core/global_state.h"
#include "core/log.h"

namespace felt {

class Assets;
class Director;

// Where every uncaught script error ends: the console, on Android the log
// file and a click report, and in a debug build an error panel on the scene
// that runs one frame later. When the run keeps a record of itself, the
// report names the file it is written to. The program always goes on.
class ErrorTrap {
 public:
  static constexpr const char* kPrefix = "[LUA ERROR] ";
  static constexpr int kPanelZOrder = 9999;
  static constexpr int kDiagnosticsLevel = 0;

  // Both live in layers above; the shell hands them in.
  using ClickReporter = std::function<void(int clickId, int clickCount, const std::string& data)>;
  using UrlEncoder = std::function<std::string(const std::string&)>;

  ErrorTrap(GlobalState& gt, Log& log, Director& director, Assets& assets, std::ostream& console);

  void setClickReporting(ClickReporter sendClicksData, UrlEncoder urlEncode);

  // Keeps a record of the run so far (the flight recorder, which lives in a
  // layer above) for `why`; gives the file it is written to, or "" when the
  // run keeps none.
  using RunRecorder = std::function<std::string(const std::string& why)>;
  void setRunRecorder(RunRecorder keep) { keepRecord_ = std::move(keep); }
  // A record kept now, as for a trapped error; "" when none is kept.
  std::string keepRunRecord(const std::string& why) { return keepRecord_ ? keepRecord_(why) : std::string(); }

  // `message` is shown as text; `traceback` is the stack trace at the error.
  void trap(const Value& message, std::string_view traceback);
  // Errors trapped so far in this run.
  std::size_t trapCount() const { return trapCount_; }

 private:
  void showPanel(const std::string& text);

  GlobalState& gt_;
  Log& log_;
  Director& director_;
  Assets& assets_;
  std::ostream& console_;
  ClickReporter sendClicksData_;
  UrlEncoder urlEncode_;
  RunRecorder keepRecord_;
  std::size_t trapCount_ = 0;
};

}  // namespace felt
