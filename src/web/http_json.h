#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/value.h"
#include "core/log.h"
#include "platform/http_client.h"

namespace felt {

// `successFun` gets the decoded JSON answer. `failFun` gets the raw body text
// when the answer was not JSON, or the request object (a table with
// `readyState`, `status` and `url`) when no answer came. Either may be empty.
using HttpSuccess = std::function<void(const Value& decoded)>;
using HttpFailure = std::function<void(const Value& bodyOrRequest)>;

// The back end's two JSON helpers. Answers with a status outside 200..206 are
// dropped: neither callback runs.
class HttpJson {
 public:
  static constexpr double kDefaultGetTimeout = 10;

  HttpJson(HttpClient& client, Log& log) : client_(client), log_(log) {}

  void getHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
               std::optional<double> timeout = std::nullopt);
  void postHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
                const Value& postData = Value());

 private:
  HttpClient& client_;
  Log& log_;
};

}  // namespace felt
