/*
 * Sends GET and POST requests and hands JSON answers to the caller as decoded values. Both helpers
 * sort a response with answered and noAnswer: an answer goes through decode and then to one of the
 * two callbacks, a missing answer goes to failFun as a request object. Small bodies are parsed on
 * the spot, larger ones by a background job whose handle stays in decoding_ until it completes.
 */
#include "web/http_json.h"

#include "base/json.h"

namespace felt {

namespace {

bool answered(const HttpResponse& r) {
  return r.readyState == 4 && r.status >= 200 && r.status <= 206;
}
// A response matching neither test, such as ready state 4 with status 404, reaches no callback.
bool noAnswer(const HttpResponse& r) {
  return r.readyState == 1 && r.status == 0;
}

Value requestObject(const std::string& url, const HttpResponse& r) {
  Value request = Value::table();
  request.set("readyState", r.readyState);
  request.set("status", static_cast<std::int64_t>(r.status));
  request.set("url", url.substr(0, url.find('?')));
  return request;
}

}  // namespace

// The completion of a decode captures `this`, so none may run once this object is gone.
HttpJson::~HttpJson() {
  for (BackgroundJobs::Handle handle : decoding_) jobs_.cancel(handle);
}

void HttpJson::decode(std::string body, Decoded decoded) {
  // A body of exactly 65536 bytes is still parsed here, and `decoded` then runs before decode
  // returns; one byte more goes to the worker.
  if (body.size() <= kInlineDecodeBytes) {
    std::string why;
    std::optional<Value> value = parseJson(body, &why, kAnswerLimits);
    decoded(std::move(value), body, why);
    return;
  }
  struct Result {
    std::string body;
    std::optional<Value> value;
    std::string why;
  };
  // Shared by the job and its completion, which keeps the body alive for both. The parsing lambda
  // captures only this result, so the worker touches no member.
  auto result = std::make_shared<Result>();
  result->body = std::move(body);
  auto handle = std::make_shared<BackgroundJobs::Handle>(0);
  *handle = jobs_.post([result] { result->value = parseJson(result->body, &result->why, kAnswerLimits); },
                       [this, result, handle, decoded = std::move(decoded)] {
                         // The handle is filled in once post returns, which works because the
                         // completion runs on a later frame.
                         std::erase(decoding_, *handle);
                         decoded(std::move(result->value), result->body, result->why);
                       });
  decoding_.push_back(*handle);
}

void HttpJson::getHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
                       std::optional<double> timeout) {
  HttpRequest request{
      .url = url, .timeoutSeconds = timeout.value_or(kDefaultGetTimeout), .maxBodyBytes = kMaxAnswerBytes};
  client_.send(std::move(request), [this, url, successFun = std::move(successFun),
                                    failFun = std::move(failFun)](const HttpResponse& r) {
    if (answered(r)) {
      decode(r.body, [this, successFun, failFun](std::optional<Value> decoded, const std::string& body,
                                                 const std::string& why) {
        // Logs the decoded value, or the parser's reason when the body was not JSON.
        log_.dump(decoded ? *decoded : Value(why));
        if (decoded) {
          if (successFun) successFun(*decoded);
        } else if (failFun) {
          failFun(Value(body));
        }
      });
    } else if (noAnswer(r)) {
      if (!r.error.empty()) log_.log("getHttp " + url.substr(0, url.find('?')) + ": " + r.error);
      if (failFun) failFun(requestObject(url, r));
    }
  });
}

// Sets no timeout of its own, unlike getHttp, so the default of HttpRequest applies.
void HttpJson::postHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
                        const Value& postData) {
  HttpRequest request{.method = "POST",
                      .url = url,
                      .headers = {{"Content-Type", "application/json"}},
                      .maxBodyBytes = kMaxAnswerBytes};
  // Nil sends no body, though the JSON content type is still set; an empty table is encoded and
  // sent.
  if (!postData.isNil()) {
    request.body = toJson(postData);
    log_.log("--------->>> post jsonStr:" + request.body);
  }
  client_.send(std::move(request), [this, url, successFun = std::move(successFun),
                                    failFun = std::move(failFun)](const HttpResponse& r) {
    if (answered(r)) {
      decode(r.body, [this, successFun, failFun](std::optional<Value> decoded, const std::string& body,
                                                 const std::string& why) {
        if (decoded) {
          if (successFun) {
            log_.dump(*decoded);
            successFun(*decoded);
          }
        } else {
          log_.log("-------->>> parse json fail");
          log_.log("postHttp: " + why);
          if (failFun) failFun(Value(body));
        }
      });
    } else if (noAnswer(r) && failFun) {
      log_.log("-------->>> xhr.readyState == 1");
      failFun(requestObject(url, r));
    }
  });
}

}  // namespace felt
