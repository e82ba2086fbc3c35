/*
 * Asks the Android host for permissions and the device location. Permission requests go to the SDK
 * class and the location calls to the activity, and both pass their callback through handOver.
 * Answers to requests arrive later through the callback, as a text that parsePermissionResult can
 * split.
 */
#include "native/permissions.h"

#include "platform/host_classes.h"

namespace felt {

std::optional<PermissionResult> parsePermissionResult(std::string_view text) {
  // "android.permission.CAMERA,0" gives that name and code "0". Text after a second comma is
  // dropped, so "a,0,b" also has code "0".
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view code = text.substr(comma + 1);
  code = code.substr(0, code.find(','));
  return PermissionResult{std::string(text.substr(0, comma)), std::string(code)};
}

Permissions::Permissions(GlobalState& gt, NativeBridge& bridge, Scheduler& scheduler, LineSink& log)
    : gt_(gt), bridge_(bridge), scheduler_(scheduler), log_(log) {}

bool Permissions::checkPermission(const std::string& permission) {
  if (!gt_.isAndroidPlatform()) return false;
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, "checkPermission", {permission});
  // A failed call or an answer that is not a boolean counts as not granted.
  return answer.ok && answer.value.isBoolean() && answer.value.asBool();
}

// The platform is tested first, so a missing callback is logged on Android only. True means the
// host took the call, not that the callback has run.
bool Permissions::handOver(const char* className, const char* method, NativeCallback callback) {
  if (!gt_.isAndroidPlatform()) return false;
  if (!callback) {
    log_.line(std::string(method) + ": no callback, not passed on");
    return false;
  }
  NativeResult answer = bridge_.callStaticMethod(className, method, {std::move(callback)});
  if (!answer.ok) log_.line(std::string(method) + ": host call failed");
  return answer.ok;
}

void Permissions::request(const char* method, NativeCallback callback) {
  handOver(host::kSdk, method, std::move(callback));
}

void Permissions::requestCameraPermission(NativeCallback callback) {
  request("requestCameraPermission", std::move(callback));
}
void Permissions::requestReadStoragePermission(NativeCallback callback) {
  request("requestReadStoragePermission", std::move(callback));
}
void Permissions::requestWriteStoragePermission(NativeCallback callback) {
  request("requestWriteStoragePermission", std::move(callback));
}
void Permissions::requestLocationPermission(NativeCallback callback) {
  request("requestLocationPermission", std::move(callback));
}
void Permissions::requestLocationPermissionEx(NativeCallback callback) {
  request("requestLocationPermissionEx", std::move(callback));
}

void Permissions::setLocation(NativeCallback callback) {
  handOver(host::kActivity, "setLocation", std::move(callback));
}

// The permission is checked when the timer fires, so one granted during that second still counts.
void Permissions::getDeviceLocation() {
  scheduler_.scheduleOnce(
      [this, watch = life_.watch()](float) {
        // The life check must come first, since checkPermission already uses the object.
        if (watch.destroyed() || !checkPermission(kFineLocationPermission)) return;
        // The host may answer after this object is gone, so the inner callback carries its own
        // watch.
        setLocation([this, watch](const std::string& location) {
          if (!watch.destroyed()) locationCallback(location);
        });
      },
      1.0f);
}

void Permissions::locationCallback(const std::string& location) {
  log_.line("locationCallback " + location);
}

// An empty result means "unknown" and is distinct from false, which is the host's own answer.
std::optional<bool> Permissions::isLocationEnabled() {
  if (!gt_.isAndroidPlatform()) return std::nullopt;
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, "isLocationEnabled", {});
  if (!answer.ok || !answer.value.isBoolean()) return std::nullopt;
  return answer.value.asBool();
}

void Permissions::openLocation(NativeCallback callback) {
  handOver(host::kActivity, "openLocation", std::move(callback));
}

}  // namespace felt
