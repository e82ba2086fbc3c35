#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "core/global_state.h"
#include "engine/cache/assets.h"
#include "engine/scheduler.h"
#include "platform/file_utils.h"

namespace felt {

// Calls `callBack` with `path` on the first frame the file exists, checking
// once per frame and giving up silently after 31 frames.
void whenFileAppears(Scheduler& scheduler, const FileUtils& files, std::string path,
                     std::function<void(const std::string&)> callBack);

// Draws `shareimage` into a JPEG copy without alpha, "share_screenShot_img.jpg"
// in the writable directory, for the share sheet. Returns its full path at
// once and calls `callBack` with it once the file is there; nothing when the
// image does not exist or cannot be drawn.
std::optional<std::string> getShareImgFile(GlobalState& gt, Assets& assets, const FileUtils& files,
                                           LineSink& log, const std::string& shareimage,
                                           std::function<void(const std::string&)> callBack = {});

}  // namespace felt
