#pragma once

#include <string>

#include "platform/host_classes.h"
#include "platform/native_bridge.h"

namespace felt {

// The host's network-state class. iOS has a class of this name; on Android it
// lives in the host utility package. Every operation is one static call.
class NetState {
 public:
  // Class names the host registers under.
  static constexpr const char* kIOSClass = host::kIosNetState;
  static constexpr const char* kAndroidClass = host::kNetState;
  // The answer of getNetWorkType when the device has no network.
  static constexpr const char* kNoNetwork = "deviceNONetWork";

  NetState(NativeBridge& host, bool ios) : host_(host), className_(ios ? kIOSClass : kAndroidClass) {}

  void beginNetListener();
  void stopNetListener();
  NativeResult getNetWorkType();
  // Answered here; the host is not asked.
  std::string isNetworkAvailable() const { return "networkAble"; }
  NativeResult isNetwork();
  NativeResult isWifi();
  NativeResult isWAN();

 private:
  NativeResult call(const char* method);

  NativeBridge& host_;
  std::string className_;
};

}  // namespace felt
