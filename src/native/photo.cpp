/*
 * Lets the user take or pick photos and has the Android host upload them. The host calls run
 * through one helper, and the newer ones first require a minimum client version taken from
 * Identity. cameraPhoto and openSysPhotoAlbum do not open anything themselves: they obtain the
 * needed permissions through Permissions and then run the caller's callback. A granted request
 * starts the whole function again, so each check is repeated until all pass.
 */
#include "native/photo.h"

#include "platform/host_classes.h"

namespace felt {

namespace {

constexpr const char* kPhotoVersion = "1.1.0";

}  // namespace

// A table holding uid = 5 gives "uid_5,"; the comma after the last pair stays. Anything but a
// table gives an empty text, and `log` may be null.
std::string getUploadParam(const Value& tbl, LineSink* log) {
  const Table* table = tbl.asTable();
  if (!table) return "";
  std::string text;
  for (const auto& [key, value] : *table) text += key.toText() + "_" + value.toText() + ",";
  if (log) log->line("getUploadParam " + text);
  return text;
}

// Gives null when the sprite cannot be created. Without a parent the sprite comes back unattached,
// and the caller has to add it.
Sprite::Ptr addSpriteWithPath(Assets& assets, const GlobalState& gt, const std::string& filePath,
                              const Node::Ptr& parentView) {
  Sprite::Ptr sprite = Sprite::create(assets, filePath);
  if (!sprite) return nullptr;
  sprite->setPosition(gt.winCenter);
  if (parentView) parentView->addChild(sprite);
  return sprite;
}

Photo::Photo(GlobalState& gt, NativeBridge& bridge, Identity& identity, Permissions& permissions,
             LineSink& log, Ui ui)
    : gt_(gt),
      bridge_(bridge),
      identity_(identity),
      permissions_(permissions),
      log_(log),
      ui_(std::move(ui)) {}

bool Photo::versionAllows() {
  // Compared byte by byte as text: "1.0.9" is refused and "1.1.0" passes. An unknown, empty
  // version sorts lowest and is refused too.
  return !(identity_.getClientVersion() < kPhotoVersion);
}

bool Photo::call(const char* method, std::vector<NativeArg> args) {
  if (!gt_.isAndroidPlatform()) return false;
  // The arguments carry tokens: only the method reaches the log.
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, method, args);
  if (!answer.ok) log_.line(std::string(method) + ": host call failed");
  return answer.ok;
}

// An empty callback does not reach the host, so passing one does not clear an earlier
// registration.
void Photo::registerCallback(const char* method, NativeCallback callback) {
  if (!callback) return;
  call(method, {std::move(callback)});
}

void Photo::doCustomHead(const std::string& url, const std::string& token, std::int64_t userId) {
  call("doCustomHead", {url, token, userId});
}

void Photo::openSysAlbum(const std::string& url, const std::string& token, std::int64_t userId) {
  call("openSysAlbum", {url, token, userId});
}

void Photo::uploadImage(const std::string& filePath, const std::string& url, const std::string& token,
                        std::int64_t userId) {
  call("uploadImage", {filePath, url, token, userId});
}

void Photo::setCameraHeadCallback(NativeCallback callback) {
  registerCallback("setCameraHeadCallback", std::move(callback));
}
void Photo::setAlbumHeadCallback(NativeCallback callback) {
  registerCallback("setAlbumHeadCallback", std::move(callback));
}
void Photo::setUploadImageCallback(NativeCallback callback) {
  registerCallback("setUploadImageCallback", std::move(callback));
}

void Photo::cameraPhotoAndUpload(const std::string& uploadUrl, const std::string& uploadParam,
                                 NativeCallback callback, std::int64_t picQuility, std::int64_t imgWidth,
                                 std::int64_t imgHeight, const Value& isOnlySave, const Value& photoName) {
  if (!versionAllows()) return;
  // Only a boolean true counts; nil, numbers and texts all mean false.
  const bool onlySave = isOnlySave.isBoolean() && isOnlySave.asBool();
  const std::string name = photoName.isText() ? photoName.asText() : kDefaultPhotoName;
  // The host receives these by position, so their order and types must match its method. This list
  // begins with the photo name, which openSysAlbumAndUpload does not send.
  call("cameraPhotoAndUpload",
       {name, uploadUrl, uploadParam, std::move(callback), picQuility, imgWidth, imgHeight, onlySave});
}

void Photo::openSysAlbumAndUpload(const std::string& uploadUrl, const std::string& uploadParam,
                                  NativeCallback callback, std::int64_t picQuility, std::int64_t imgWidth,
                                  std::int64_t imgHeight, const Value& isOnlySave) {
  if (!versionAllows()) return;
  const bool onlySave = isOnlySave.isBoolean() && isOnlySave.asBool();
  call("openSysAlbumAndUpload",
       {uploadUrl, uploadParam, std::move(callback), picQuility, imgWidth, imgHeight, onlySave});
}

void Photo::uploadPhoto(const std::string& filePath, const std::string& uploadUrl, const std::string& params,
                        std::int64_t requestCode) {
  if (!versionAllows()) return;
  call("uploadPhoto", {filePath, uploadUrl, params, requestCode});
}

// `permission` and `refusedTip` are kept as bare pointers until the host answers, so they must be
// constants that live that long. `again` is owned by the callback.
void Photo::askThenRetry(const char* permission, void (Permissions::*request)(NativeCallback),
                         const char* refusedTip, std::function<void()> again) {
  (permissions_.*request)([this, watch = life_.watch(), permission, refusedTip,
                           again = std::move(again)](const std::string& text) {
    // Must precede any use of members: `again` and `ui_` both need a living Photo.
    if (watch.destroyed()) return;
    std::optional<PermissionResult> result = parsePermissionResult(text);
    // An answer without a comma or for another permission is ignored, with neither a retry nor a
    // tip.
    if (!result || result->name != permission) return;
    if (result->granted()) {
      again();
    } else if (ui_.Messageage && ui_.tip) {
      ui_.Messageage(ui_.tip(refusedTip));
    }
  });
}

// With neither permission granted, the first pass asks for the camera, the second finds it granted
// and asks for storage, and the third runs the callback. Off Android the checks answer false and
// the requests go nowhere, so the callback does not run.
void Photo::cameraPhoto(std::function<void()> callback) {
  if (!versionAllows()) return;
  // Captures the callback by value because the retry runs after this call has returned.
  auto again = [this, callback] { cameraPhoto(callback); };
  if (!permissions_.checkPermission(kCameraPermission)) {
    askThenRetry(kCameraPermission, &Permissions::requestCameraPermission, "NeedCameraOpen", again);
    return;
  }
  if (!permissions_.checkPermission(kWriteStoragePermission)) {
    askThenRetry(kWriteStoragePermission, &Permissions::requestWriteStoragePermission, "NeedWriteFile",
                 again);
    return;
  }
  if (callback) callback();
}

// Works like cameraPhoto but needs the storage permission alone, so one grant is enough to reach
// the callback.
void Photo::openSysPhotoAlbum(std::function<void()> callback) {
  if (!versionAllows()) return;
  if (!permissions_.checkPermission(kWriteStoragePermission)) {
    askThenRetry(kWriteStoragePermission, &Permissions::requestWriteStoragePermission, "NeedWriteFile",
                 [this, callback] { openSysPhotoAlbum(callback); });
    return;
  }
  if (callback) callback();
}

}  // namespace felt
