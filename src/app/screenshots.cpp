#include "app/screenshots.h"

#include <fmt/format.h>

namespace felt {

namespace {

// Long enough for a scene's opening actions to have placed its views.
constexpr int kFramesBeforeShot = 5;

}  // namespace

Screenshots::Screenshots(Shell& shell, std::string folder) : shell_(shell), folder_(std::move(folder)) {
  // Found out at start, not after a whole run without a single picture.
  const std::string probe = folder_ + "/.felt-write-test";
  writable_ = shell_.files.createDirectory(folder_) && shell_.files.writeStringToFile("", probe);
  shell_.files.removeFile(probe);
}

void Screenshots::afterFrame() {
  const Scene* scene = shell_.director.getRunningScene();
  if (scene != lastScene_) {
    lastScene_ = scene;
    framesOnScene_ = 0;
  }
  if (scene && ++framesOnScene_ == kFramesBeforeShot) save("scene");
}

void Screenshots::finish() {
  save("end");
}

void Screenshots::save(const std::string& why) {
  Scene* scene = shell_.director.getRunningScene();
  if (!scene) return;
  const std::string path = fmt::format("{}/{:03}-{}-{}.png", folder_, ++count_, scene->getClassName(), why);
  if (!renderer_.saveScreenshot(*scene, shell_.director.getWinSize(), path, shell_.log)) return;
  Value fields = Value::table();
  fields.set("file", path);
  fields.set("scene", scene->getClassName());
  shell_.trace.emit("screenshot", fields);
}

}  // namespace felt
