#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/line_sink.h"

namespace felt {

struct HttpRequest {
  std::string method = "GET";  // GET or POST
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers = {};
  std::string body = {};
  // Whole-request time-out; 0 leaves the client's default (no limit).
  double timeoutSeconds = 0;
  double connectTimeoutSeconds = 0;
  // Resume a download: ask for the bytes from this offset on (HTTP range).
  std::uint64_t rangeFrom = 0;
  // Stream the answer into this file instead of memory (appending from
  // rangeFrom when the server honours the range, from the start when it
  // answers whole). What arrived before an interruption stays on disk.
  std::string saveToFile = {};
  // An answer larger than this is cut off and reported as no answer, so a
  // hostile server cannot make the client hold an unbounded body.
  std::uint64_t maxBodyBytes = 64ull << 20;
  // Stall limit: an answer (its first byte included) that moves slower than
  // `minBytesPerSecond` for `stallSeconds` (whole seconds; 0: no limit) is
  // ended and reported as no answer. A slow transfer that keeps moving goes on.
  double stallSeconds = 0;
  std::uint64_t minBytesPerSecond = 1;
};

// What a request's completion handler sees, in the terms of the script-side
// request object: ready state 4 with the status when an answer came, ready
// state 1 with status 0 when none did (no connection, refused, time-out).
struct HttpResponse {
  int readyState = 1;
  long status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string error;  // the transfer's reason when no answer came
};

// Asynchronous HTTP over libcurl's multi interface. Nothing blocks: pump()
// is called once per frame on the script thread and runs the completions of
// finished transfers there. TLS peers are always verified. Virtual so a run
// can be recorded or replayed through a client that stands in for it.
class HttpClient {
 public:
  using Handle = std::uint64_t;
  using Done = std::function<void(const HttpResponse&)>;
  // Bytes received so far and the total announced (0 when unknown).
  using Progress = std::function<void(std::uint64_t received, std::uint64_t total)>;

  explicit HttpClient(LineSink& sink);
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  virtual Handle send(HttpRequest request, Done done, Progress progress = {});
  // The completion of a cancelled request never runs.
  virtual void cancel(Handle handle);
  // Advances every transfer; runs progress and completion callbacks.
  virtual void pump();
  virtual std::size_t pending() const;

 protected:
  // The log line of a request that got no answer (the address without its query).
  void reportNoAnswer(const std::string& url, const std::string& error);

 private:
  struct Transfer;
  void finish(Transfer& transfer, int curlResult);

  LineSink& sink_;
  void* multi_;
  std::vector<std::unique_ptr<Transfer>> transfers_;
  Handle next_ = 1;
};

}  // namespace felt
