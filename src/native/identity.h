#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "base/value.h"
#include "core/global_state.h"
#include "platform/clock.h"
#include "platform/native_bridge.h"
#include "platform/user_default.h"
#include "util/random.h"

namespace felt {

// Which edition is installed and which device runs it. Answers come from the
// host activity on Android only; elsewhere each query gives a fixed fallback.
// Answers that cannot change during a run are cached in gt once known.
class Identity {
 public:
  Identity(GlobalState& gt, NativeBridge& bridge, UserDefault& store, LineSink& log, const Clock& clock,
           Random& random);

  // The package metadata entry as answered (nil when the host reports none);
  // "" for a missing key, a failed call and off Android.
  Value getMetaData(const Value& key);
  // Text forms of metadata entries: an entry the host reports absent is "nil".
  std::string getPackUniIdStr();
  std::string getPackFacebookId();
  std::string getPackFacebookSecret();

  int getChannelId();
  std::string getClientVersion();
  std::string getAppName();
  std::string getPackageName();
  std::string getDeviceBrand();
  std::string getSystemModel();
  std::string getKeyHash();
  std::string getDeviceBoardName();
  std::string getDeviceBootLoader();
  std::string getBaseband_Ver();
  std::optional<std::string> getPhoneMccAndMnc();
  void getVersionCodeAndName();

  // The persistent client mark sent with every login; fixed once saved.
  std::string getDeviceImei();

  // Replaceable by the updated modules; read at each getPlatformNumber call.
  std::function<bool()> getIsSimulator = [] { return false; };
  int getPlatformNumber();

 private:
  // The host's text answer on Android; nothing when off Android, when the
  // call fails or when the answer is not a text.
  std::optional<std::string> ask(const char* method, std::vector<NativeArg> args = {});
  std::string cached(std::string& field, const char* method, bool needsAnswer, const char* logName,
                     const std::string& fallback);

  GlobalState& gt_;
  NativeBridge& bridge_;
  UserDefault& store_;
  LineSink& log_;
  const Clock& clock_;
  Random& random_;
};

}  // namespace felt
