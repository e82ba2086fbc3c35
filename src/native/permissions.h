#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "base/liveness.h"
#include "core/global_state.h"
#include "engine/scheduler.h"
#include "platform/native_bridge.h"

namespace felt {

inline constexpr const char* kCameraPermission = "android.permission.CAMERA";
inline constexpr const char* kWriteStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
inline constexpr const char* kFineLocationPermission = "android.permission.ACCESS_FINE_LOCATION";

// The host's answer to a permission request: the permission name and a
// result code separated by a comma; code "0" means granted.
struct PermissionResult {
  std::string name;
  std::string code;
  bool granted() const { return code == "0"; }
};
// Nothing when the text holds no comma.
std::optional<PermissionResult> parsePermissionResult(std::string_view text);

// Runtime permissions and the device location, asked of the Android host.
// Off Android nothing reaches a host: checks answer false, requests do
// nothing and their callbacks never run.
class Permissions {
 public:
  Permissions(GlobalState& gt, NativeBridge& bridge, Scheduler& scheduler, LineSink& log);
  Permissions(const Permissions&) = delete;
  Permissions& operator=(const Permissions&) = delete;

  bool checkPermission(const std::string& permission);
  void requestCameraPermission(NativeCallback callback);
  void requestReadStoragePermission(NativeCallback callback);
  void requestWriteStoragePermission(NativeCallback callback);
  void requestLocationPermission(NativeCallback callback);
  void requestLocationPermissionEx(NativeCallback callback);

  // The host calls back with a location text.
  void setLocation(NativeCallback callback);
  // One second from now, asks for the location when the fine-location
  // permission is already granted; never asks for the permission.
  void getDeviceLocation();
  void locationCallback(const std::string& location);
  // Nothing when the call fails or off Android.
  std::optional<bool> isLocationEnabled();
  void openLocation(NativeCallback callback);

 private:
  void request(const char* method, NativeCallback callback);
  bool handOver(const char* className, const char* method, NativeCallback callback);

  GlobalState& gt_;
  NativeBridge& bridge_;
  Scheduler& scheduler_;
  LineSink& log_;
  // Timers and host callbacks outlive nothing: they check this first.
  LifeToken life_;
};

}  // namespace felt
