#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "base/liveness.h"
#include "base/value.h"
#include "core/global_state.h"
#include "engine/cache/assets.h"
#include "engine/node.h"
#include "engine/widgets/sprite.h"
#include "native/identity.h"
#include "native/permissions.h"
#include "platform/native_bridge.h"

namespace felt {

inline constexpr const char* kDefaultPhotoName = "kzPhoto.jpg";

// The upload parameters as one text: key "_" value "," per entry, in the
// table's order; "" for an empty table or a value that is not a table.
std::string getUploadParam(const Value& tbl, LineSink* log = nullptr);

// A sprite of the image at gt's window centre, added to `parentView`;
// nullptr (and nothing added) when the image cannot be loaded.
Sprite::Ptr addSpriteWithPath(Assets& assets, const GlobalState& gt, const std::string& filePath,
                              const Node::Ptr& parentView);

// The script side of the host's camera, album and upload: version gate,
// permission chains and the callbacks through which the host reports.
class Photo {
 public:
  struct Ui {
    std::function<void(const std::string& text)> Messageage;
    std::function<std::string(std::string_view name)> tip;
  };

  Photo(GlobalState& gt, NativeBridge& bridge, Identity& identity, Permissions& permissions, LineSink& log,
        Ui ui);

  void doCustomHead(const std::string& url, const std::string& token, std::int64_t userId);
  void openSysAlbum(const std::string& url, const std::string& token, std::int64_t userId);
  void uploadImage(const std::string& filePath, const std::string& url, const std::string& token,
                   std::int64_t userId);
  // An empty callback changes nothing; otherwise it replaces the last one.
  void setCameraHeadCallback(NativeCallback callback);
  void setAlbumHeadCallback(NativeCallback callback);
  void setUploadImageCallback(NativeCallback callback);

  // From client version "1.1.0" on. `isOnlySave` other than a boolean is
  // false; `photoName` other than a text is kzPhoto.jpg.
  void cameraPhotoAndUpload(const std::string& uploadUrl, const std::string& uploadParam,
                            NativeCallback callback, std::int64_t picQuility, std::int64_t imgWidth,
                            std::int64_t imgHeight, const Value& isOnlySave = {},
                            const Value& photoName = {});
  void openSysAlbumAndUpload(const std::string& uploadUrl, const std::string& uploadParam,
                             NativeCallback callback, std::int64_t picQuility, std::int64_t imgWidth,
                             std::int64_t imgHeight, const Value& isOnlySave = {});
  void uploadPhoto(const std::string& filePath, const std::string& uploadUrl, const std::string& params,
                   std::int64_t requestCode);

  // Makes sure of the camera and write-storage permissions (asking for the
  // first missing one and starting again once it is granted), then calls
  // `callback`. A refusal toasts and stops.
  void cameraPhoto(std::function<void()> callback = {});
  // The same with the write-storage permission only.
  void openSysPhotoAlbum(std::function<void()> callback = {});

 private:
  bool versionAllows();
  bool call(const char* method, std::vector<NativeArg> args);
  void registerCallback(const char* method, NativeCallback callback);
  // Asks for `permission` through `request`; a grant reruns `again`, a
  // refusal toasts `refusedTip`.
  void askThenRetry(const char* permission, void (Permissions::*request)(NativeCallback),
                    const char* refusedTip, std::function<void()> again);

  GlobalState& gt_;
  NativeBridge& bridge_;
  Identity& identity_;
  Permissions& permissions_;
  LineSink& log_;
  Ui ui_;
  // Permission answers come later through the host; they check this first.
  LifeToken life_;
};

}  // namespace felt
