#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/scene.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/text.h"
#include "ui/ui_context.h"
#include "update/client_package.h"

namespace felt {

// A client package to fetch: its URL and the file it is stored under.
struct ApkDownload {
  std::string url;
  std::string fileName;
};

// Shows the progress of the client-package download it starts. It has no
// end of its own: the host replaces the app with the new package.
class DownApkScene : public Scene {
 public:
  using Ptr = std::shared_ptr<DownApkScene>;
  // The updated util module's package for the configured "apkVersion";
  // nothing when it names none.
  using ApkForConfiguredVersion = std::function<std::optional<ApkDownload>()>;

  // `completeCallback` is accepted for the modules' sake and never called.
  static Ptr create(UiContext& ui, ClientPackage& package, const ApkForConfiguredVersion& apk,
                    std::function<void()> completeCallback = {});

  DownApkScene() : Scene("DownApkScene") {}

  LoadingBar* bar() const { return bar_; }
  Text* label() const { return label_; }

 private:
  void show(double percent);

  LoadingBar* bar_ = nullptr;
  Text* label_ = nullptr;
};

}  // namespace felt
