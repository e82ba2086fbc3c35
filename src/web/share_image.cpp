/*
 * Draws an image into a canvas, saves it as a JPEG and watches frame by frame for a file to
 * appear. getShareImgFile returns the path without waiting and gives the same path to
 * whenFileAppears, which the HTTP icon download uses too. The watch lives in a scheduler entry
 * that cancels itself, on success or at the last check.
 */
#include "web/share_image.h"

#include <memory>

#include "engine/cache/image_decode.h"
#include "engine/widgets/render_texture.h"
#include "engine/widgets/sprite.h"

namespace felt {

namespace {

constexpr const char* kShareFile = "share_screenShot_img.jpg";
constexpr int kChecks = 31;
constexpr int kJpegQuality = 90;

}  // namespace

void whenFileAppears(Scheduler& scheduler, const FileUtils& files, std::string path,
                     std::function<void(const std::string&)> callBack) {
  auto checks = std::make_shared<int>(0);
  // The entry cancels itself by its handle, which exists only after scheduling returns. Sharing
  // the pointer lets the lambda, built before that, read the value stored afterwards.
  auto handle = std::make_shared<Scheduler::Handle>(0);
  *handle = scheduler.scheduleScriptFunc(
      [&scheduler, &files, path = std::move(path), callBack = std::move(callBack), checks, handle](float) {
        if (files.isFileExist(path)) {
          scheduler.unscheduleScriptEntry(*handle);
          if (callBack) callBack(path);
        } else if (++*checks >= kChecks) {
          scheduler.unscheduleScriptEntry(*handle);
        }
      },
      0, false);
}

std::optional<std::string> getShareImgFile(GlobalState& gt, Assets& assets, const FileUtils& files,
                                           LineSink& log, const std::string& shareimage,
                                           std::function<void(const std::string&)> callBack) {
  if (!files.isFileExist(shareimage)) return std::nullopt;
  Sprite::Ptr image = Sprite::create(assets, shareimage);
  if (!image) return std::nullopt;
  // Anchor and position at the origin make the picture cover the canvas exactly; anchored at its
  // centre, only a quarter of it would land there.
  image->setAnchorPoint(Vec2(0, 0));
  image->setPosition(0, 0);
  const Size size = image->getContentSize();
  RenderTexture::Ptr canvas =
      RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!canvas) {
    log.line("getShareImgFile: no canvas for " + shareimage);
    return std::nullopt;
  }
  canvas->drawNode(*image);
  const std::string path = files.getWritablePath() + kShareFile;
  // Where the earlier copy is removed, a failed save cannot hand the old picture to callBack.
  if (gt.targetPlatform != TargetPlatform::Windows && files.isFileExist(kShareFile)) files.removeFile(path);
  // JPEG keeps no alpha channel.
  if (std::string why; !writeJpeg(*canvas->getTexture(), path, kJpegQuality, &why)) {
    log.line("getShareImgFile: cannot save the copy: " + why);
  }
  // Without a scheduler the path is still returned, but callBack is never called.
  if (gt.scheduler) whenFileAppears(*gt.scheduler, files, path, std::move(callBack));
  return path;
}

}  // namespace felt
