/*
 * Answers from the cached file or fetches the image over HTTP, writes the body to disk and leaves
 * the final callback to whenFileAppears. The request holds files and scheduler by reference, so
 * both must outlive it.
 */
#include "web/icon_download_manager_http.h"

#include <fmt/format.h>

#include "web/share_image.h"

namespace felt {

namespace {

constexpr double kTimeoutSeconds = 30;

}  // namespace

void downLoadIcon(HttpClient& http, const FileUtils& files, Scheduler& scheduler, const std::string& url,
                  const std::string& module, std::int64_t id, bool isRefresh,
                  std::function<void(const std::string&)> callBack) {
  const std::string path = files.writablePathFor(fmt::format("image_{}_{}.png", module, id));
  if (path.empty()) return;
  if (files.isFileExist(path) && !isRefresh && callBack) {
    callBack(path);
    return;
  }
  HttpRequest request{.url = url, .timeoutSeconds = kTimeoutSeconds};
  http.send(std::move(request),
            [&files, &scheduler, path, callBack = std::move(callBack)](const HttpResponse& r) {
              // State 4 is a completed answer; a 304 or 404 falls outside 200 to 206 and writes
              // nothing.
              if (r.readyState != 4 || r.status < 200 || r.status > 206) return;
              if (files.writeStringToFile(r.body, path)) whenFileAppears(scheduler, files, path, callBack);
            });
}

}  // namespace felt
