#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/value.h"
#include "core/log.h"
#include "platform/background_jobs.h"
#include "platform/http_client.h"

namespace felt {

// `successFun` gets the decoded JSON answer. `failFun` gets the raw body text
// when the answer was not JSON, or the request object (a table with
// `readyState`, `status` and `url`) when no answer came. Either may be empty.
using HttpSuccess = std::function<void(const Value& decoded)>;
using HttpFailure = std::function<void(const Value& bodyOrRequest)>;

// The back end's two JSON helpers. Answers with a status outside 200..206 are
// dropped: neither callback runs.
//
// An answer costs at most what the limits allow: one larger than
// kMaxAnswerBytes is cut off as it arrives and counts as no answer; one that
// would decode past kAnswerLimits (nesting, values) counts as not JSON. An
// answer over kInlineDecodeBytes is decoded on the background worker, and
// its callback runs on a later frame, so no decode stalls the loop.
class HttpJson {
 public:
  static constexpr double kDefaultGetTimeout = 10;
  static constexpr std::size_t kMaxAnswerBytes = 4u << 20;
  static constexpr JsonLimits kAnswerLimits{.maxBytes = kMaxAnswerBytes, .maxDepth = 64, .maxValues = 100000};
  static constexpr std::size_t kInlineDecodeBytes = 64u << 10;

  HttpJson(HttpClient& client, BackgroundJobs& jobs, Log& log) : client_(client), jobs_(jobs), log_(log) {}
  // Decodes still running are dropped: their callbacks never run.
  ~HttpJson();
  HttpJson(const HttpJson&) = delete;
  HttpJson& operator=(const HttpJson&) = delete;

  void getHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
               std::optional<double> timeout = std::nullopt);
  void postHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
                const Value& postData = Value());

 private:
  // `decoded` gets the value, or nullopt and the body back with the reason.
  using Decoded =
      std::function<void(std::optional<Value> value, const std::string& body, const std::string& why)>;
  void decode(std::string body, Decoded decoded);

  HttpClient& client_;
  BackgroundJobs& jobs_;
  Log& log_;
  std::vector<BackgroundJobs::Handle> decoding_;
};

}  // namespace felt
