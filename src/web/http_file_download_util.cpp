/*
 * Fetches a URL into the cache folder and reports the outcome through the stored callbacks.
 * sendHttpRequest fills the instance's fields and calls execute, which derives the target file,
 * sends the request and leaves the rest to the completion. The completion writes the body and ends
 * in reportSuccess or reportFailure. The target file is captured per request, while the id and
 * callbacks are read from the instance when the report is made. onSuccess and onError therefore
 * have to be set before the completion runs.
 */
#include "web/http_file_download_util.h"

#include <algorithm>
#include <array>

#include "base/json.h"
#include "util/format_text.h"

namespace felt {

HttpFileDownLoadUtil::HttpFileDownLoadUtil(HttpClient& http, const FileUtils& files, Log& log)
    : http_(http), files_(files), log_(log) {
  initData();
}

// Ending life_ before anything else lets a report whose callback dropped this instance see that
// through its watch and stop.
HttpFileDownLoadUtil::~HttpFileDownLoadUtil() {
  life_.end();
  for (HttpClient::Handle handle : inFlight_) http_.cancel(handle);
}

// parentFolder_ has to be set before setSaveFolder, which builds "res/resource" from it.
void HttpFileDownLoadUtil::initData() {
  status_ = "wait";
  parentFolder_ = "res";
  setSaveFolder("resource");
}

bool HttpFileDownLoadUtil::setSaveFolder(const std::string& folderName) {
  std::string why;
  const std::string folder = parentFolder_ + "/" + folderName;
  // The check runs on the relative folder before path_ is touched, so a refusal keeps the earlier
  // folder in use.
  if (files_.confinedPath(folder, FileAccess::Change, &why).empty()) {
    log_.log("HttpFileDownLoadUtil: refused save folder " + folder + ": " + why);
    return false;
  }
  // No separator is added here, so the writable path has to end with one.
  path_ = files_.getWritablePath() + folder;
  log_.log("HttpFileDownLoadUtil save folder: " + path_);
  if (!files_.isDirectoryExist(path_)) files_.createDirectory(path_);
  return true;
}

void HttpFileDownLoadUtil::sendHttpRequest(const std::string& url, Value id, Callback callBackFunc,
                                           const std::string& requestType, const Value& postData) {
  url_ = url;
  id_ = std::move(id);
  onCallBackFunc_ = std::move(callBackFunc);
  // The comparison is exact: "post" in lower case is sent as GET.
  requestType_ = requestType == "POST" ? "POST" : "GET";
  postData_ = postData.isTable() ? postData : Value::table();
  execute();
}

HttpFileDownLoadUtil& HttpFileDownLoadUtil::onSuccess(Callback callback) {
  onSuccessFunc_ = std::move(callback);
  return *this;
}

HttpFileDownLoadUtil& HttpFileDownLoadUtil::onError(Callback callback) {
  onErrorFunc_ = std::move(callback);
  return *this;
}

// Empty pieces are dropped, so "a//b/" split at "/" gives "a" and "b", and a text of delimiters
// alone gives an empty list.
std::vector<std::string> HttpFileDownLoadUtil::split_str(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == delimiter) {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      // A moved-from string has an unspecified value; clearing it gives the next piece a known
      // empty start.
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::string HttpFileDownLoadUtil::getFileCachePath(const std::string& mUrl, const std::string& folderPath) {
  // Decoding comes before splitting, so an encoded slash separates too: "x/a%2Fb.png" yields
  // "b.png", never a name with a slash in it. A query is not cut off and stays in the name.
  const std::vector<std::string> pieces = split_str(urlDecode(mUrl), '/');
  if (pieces.empty()) return "";
  const std::string& name = pieces.back();
  // A decoded name must stay a file inside the cache folder.
  if (name == "." || name == ".." || name.find('\\') != std::string::npos) return "";
  // Read as unsigned, the bytes of non-ASCII characters are 128 or more; as signed chars they
  // would be negative and refused as control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return "";
  }
  return folderPath + "/" + name;
}

HttpFileDownLoadUtil& HttpFileDownLoadUtil::execute() {
  status_ = "process";
  if (url_.empty()) return *this;
  const std::string file = getFileCachePath(url_, path_);
  log_.log("HttpFileDownLoadUtil cache file: " + file);
  if (file.empty()) {
    log_.log("HttpFileDownLoadUtil: the URL names no usable file, nothing downloaded");
    reportFailure(0, kBadFileName);
    return *this;
  }
  HttpRequest request{.method = requestType_,
                      .url = url_,
                      .timeoutSeconds = kRequestTimeout,
                      .connectTimeoutSeconds = kConnectTimeout};
  if (requestType_ == "POST") request.body = toJson(postData_);
  // The handle is known only after send; the completion runs on a later pump.
  auto handle = std::make_shared<HttpClient::Handle>(0);
  *handle =
      http_.send(std::move(request), [this, file, handle, watch = life_.watch()](const HttpResponse& r) {
        // Has to come before any use of a member, since the completion holds only a plain `this`.
        if (watch.destroyed()) return;
        std::erase(inFlight_, *handle);
        if (r.readyState == 4 && r.status >= 200 && r.status <= 206) {
          if (files_.writeStringToFileAtomic(r.body, file)) {
            reportSuccess(file);
          } else {
            log_.log("HttpFileDownLoadUtil: cannot write " + file);
            reportFailure(4, kFileWriteFailed);
          }
        } else {
          reportFailure(r.readyState, r.status);
        }
      });
  inFlight_.push_back(*handle);
  return *this;
}

void HttpFileDownLoadUtil::reportSuccess(const std::string& file) {
  tex_ = kDone;
  status_ = "success";
  // Taken before the first callback, because that callback may destroy this instance; testing the
  // watch first below keeps onCallBackFunc_ from being read afterwards.
  const LifeWatch watch = life_.watch();
  if (onSuccessFunc_) {
    const std::array<Value, 2> args{Value(kDone), id_};
    // A copy: the callback may replace itself.
    Callback call = onSuccessFunc_;
    call(args);
  }
  if (!watch.destroyed() && onCallBackFunc_) {
    const std::array<Value, 4> args{Value("success"), Value(kDone), Value(file), id_};
    Callback call = onCallBackFunc_;
    call(args);
  }
}

// errCode_ holds the ready state and msg_ the status: a 404 answer gives 4 and 404, a failed write
// 4 and -1.
void HttpFileDownLoadUtil::reportFailure(long readyState, long status) {
  errCode_ = readyState;
  msg_ = status;
  status_ = "error";
  const LifeWatch watch = life_.watch();
  if (onErrorFunc_) {
    const std::array<Value, 2> args{Value(readyState), Value(status)};
    Callback call = onErrorFunc_;
    call(args);
  }
  if (!watch.destroyed() && onCallBackFunc_) {
    const std::array<Value, 3> args{Value("error"), Value(readyState), Value(status)};
    Callback call = onCallBackFunc_;
    call(args);
  }
}

}  // namespace felt
