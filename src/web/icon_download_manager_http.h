#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/scheduler.h"
#include "platform/file_utils.h"
#include "platform/http_client.h"

namespace felt {

// The scenes' own default avatar (the avatar manager has a different one).
inline std::string getDefaultHeadPath() {
  return "Hall/base/default_head.png";
}

// Fetches one image straight over HTTP into "image_<module>_<id>.png" in the
// writable directory and calls `callBack` with its path once written. A
// cached file answers at once unless `isRefresh`, or when no `callBack` is
// given. Any failure calls nothing.
void downLoadIcon(HttpClient& http, const FileUtils& files, Scheduler& scheduler, const std::string& url,
                  const std::string& module, std::int64_t id, bool isRefresh,
                  std::function<void(const std::string&)> callBack);

}  // namespace felt
