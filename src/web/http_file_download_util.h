#pragma once

#include <functional>
#include <span>
#include <string>

#include "base/value.h"
#include "core/log.h"
#include "platform/file_utils.h"
#include "platform/http_client.h"

namespace felt {

// Downloads one file over HTTP into a cache folder under the writable
// directory, named after the last segment of its URL. One request at a time
// per instance: the URL, id and callbacks are the instance's, so a request
// started before the previous one completed takes over its reporting.
class HttpFileDownLoadUtil {
 public:
  // onSuccessFunc("down load ok", id); onErrorFunc(readyState, status);
  // the general callback ("success", "down load ok", path, id) or
  // ("error", readyState, status).
  using Callback = std::function<void(std::span<const Value> args)>;

  static constexpr const char* kDone = "down load ok";
  // Failures the client detects itself, beside the HTTP outcomes: the answer
  // could not be written to the cache file (ready state 4), or the URL gives
  // no usable file name (ready state 0, nothing was requested).
  static constexpr long kFileWriteFailed = -1;
  static constexpr long kBadFileName = -2;

  HttpFileDownLoadUtil(HttpClient& http, const FileUtils& files, Log& log);

  void initData();
  void setSaveFolder(const std::string& folderName);
  void sendHttpRequest(const std::string& url, Value id, Callback callBackFunc,
                       const std::string& requestType = "GET", const Value& postData = Value());
  void setCallBackFunc(Callback callback) { onCallBackFunc_ = std::move(callback); }
  HttpFileDownLoadUtil& onSuccess(Callback callback);
  HttpFileDownLoadUtil& onError(Callback callback);
  HttpFileDownLoadUtil& execute();

  // The cache file for `mUrl` in `folderPath`, or "" when the URL's last
  // segment is no usable file name ("", ".", "..", or control characters).
  static std::string getFileCachePath(const std::string& mUrl, const std::string& folderPath);
  static std::vector<std::string> split_str(const std::string& text, char delimiter);

  const std::string& status() const { return status_; }
  const std::string& path() const { return path_; }
  long errCode() const { return errCode_; }
  long msg() const { return msg_; }

 private:
  void reportSuccess(const std::string& file);
  void reportFailure(long readyState, long status);

  HttpClient& http_;
  const FileUtils& files_;
  Log& log_;
  std::string status_;
  std::string parentFolder_;
  std::string path_;
  std::string url_;
  Value id_;
  std::string requestType_;
  Value postData_;
  Callback onCallBackFunc_, onSuccessFunc_, onErrorFunc_;
  std::string tex_;
  long errCode_ = 0;
  long msg_ = 0;
};

}  // namespace felt
