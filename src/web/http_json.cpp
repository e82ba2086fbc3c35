/*
 * Sends GET and POST requests and sorts each response into one of three outcomes: a JSON value for
 * the success callback, a raw body that did not parse for the failure callback, or no answer,
 * reported with a small request table. The completions log through this object, so it must outlive
 * the requests it has sent.
 */
#include "web/http_json.h"

#include "base/json.h"

namespace felt {

namespace {

bool answered(const HttpResponse& r) {
  // A 204 counts as answered, while a 304 or 500 does not; those fail noAnswer as well, so neither
  // callback runs.
  return r.readyState == 4 && r.status >= 200 && r.status <= 206;
}
bool noAnswer(const HttpResponse& r) {
  return r.readyState == 1 && r.status == 0;
}

Value requestObject(const std::string& url, const HttpResponse& r) {
  Value request = Value::table();
  request.set("readyState", r.readyState);
  request.set("status", static_cast<std::int64_t>(r.status));
  // The query is cut from the reported URL: "/a?b=1" becomes "/a". Without a '?', find returns
  // npos and substr keeps the whole text.
  request.set("url", url.substr(0, url.find('?')));
  return request;
}

}  // namespace

void HttpJson::getHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
                       std::optional<double> timeout) {
  HttpRequest request{.url = url, .timeoutSeconds = timeout.value_or(kDefaultGetTimeout)};
  client_.send(std::move(request), [this, url, successFun = std::move(successFun),
                                    failFun = std::move(failFun)](const HttpResponse& r) {
    if (answered(r)) {
      std::string error;
      std::optional<Value> decoded = parseJson(r.body, &error);
      // The parser's error text goes only to the log; failFun receives the body itself.
      log_.dump(decoded ? *decoded : Value(error));
      if (decoded) {
        if (successFun) successFun(*decoded);
      } else if (failFun) {
        failFun(Value(r.body));
      }
    } else if (noAnswer(r)) {
      if (failFun) failFun(requestObject(url, r));
    }
  });
}

void HttpJson::postHttp(const std::string& url, HttpSuccess successFun, HttpFailure failFun,
                        const Value& postData) {
  HttpRequest request{.method = "POST", .url = url, .headers = {{"Content-Type", "application/json"}}};
  // A nil postData sends no body, though the JSON content type is still set.
  if (!postData.isNil()) {
    request.body = toJson(postData);
    log_.log("--------->>> post jsonStr:" + request.body);
  }
  client_.send(std::move(request), [this, url, successFun = std::move(successFun),
                                    failFun = std::move(failFun)](const HttpResponse& r) {
    if (answered(r)) {
      std::optional<Value> decoded = parseJson(r.body);
      if (decoded) {
        if (successFun) {
          log_.dump(*decoded);
          successFun(*decoded);
        }
      } else {
        log_.log("-------->>> parse json fail");
        if (failFun) failFun(Value(r.body));
      }
    } else if (noAnswer(r) && failFun) {
      log_.log("-------->>> xhr.readyState == 1");
      failFun(requestObject(url, r));
    }
  });
}

}  // namespace felt
