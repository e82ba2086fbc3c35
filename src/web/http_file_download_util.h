#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/liveness.h"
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

  // A download that neither answers nor fails stops after this long.
  static constexpr double kConnectTimeout = 15;
  static constexpr double kRequestTimeout = 300;

  HttpFileDownLoadUtil(HttpClient& http, const FileUtils& files, Log& log);
  // Requests still running are cancelled: their completions never run.
  ~HttpFileDownLoadUtil();
  HttpFileDownLoadUtil(const HttpFileDownLoadUtil&) = delete;
  HttpFileDownLoadUtil& operator=(const HttpFileDownLoadUtil&) = delete;

  void initData();
  // Files go to res/<folderName> under the writable directory; a name that
  // leads out of it is refused (false, one log line) and the folder stays.
  bool setSaveFolder(const std::string& folderName);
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
  const std::string& parentFolder() const { return parentFolder_; }
  const std::string& path() const { return path_; }
  const std::string& url() const { return url_; }
  const Value& id() const { return id_; }
  const std::string& requestType() const { return requestType_; }
  const Value& postData() const { return postData_; }
  const std::string& tex() const { return tex_; }
  // The ready state and HTTP status of the last failure; nothing before one.
  std::optional<long> errCode() const { return errCode_; }
  std::optional<long> msg() const { return msg_; }
  // Requests sent and not yet completed.
  std::size_t pending() const { return inFlight_.size(); }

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
  std::optional<long> errCode_;
  std::optional<long> msg_;
  std::vector<HttpClient::Handle> inFlight_;
  // A callback may drop this instance; reporting stops at once then.
  LifeToken life_;
};

}  // namespace felt
