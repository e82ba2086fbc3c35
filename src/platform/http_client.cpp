/*
 * Runs HTTP transfers on one libcurl multi handle, driven by pump(). send() builds a Transfer and
 * gives curl its address; curl then calls onBody and onHeader during pump() to fill the response
 * or the file. When curl reports an end, finish() detaches the transfer, settles the outcome and
 * runs the completion. Cancelled and finished transfers share one flag and stay in the list until
 * the sweep that ends pump(), so completions can call send() and cancel().
 */
#include "platform/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/private_files.h"

namespace felt {

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlGlobal() { curl_global_cleanup(); }
};

void ensureCurlGlobal() {
  // A function-local static runs curl's global set-up once, before the first client's multi handle
  // is made, and its clean-up at program exit.
  static CurlGlobal global;
}

long millis(double seconds) {
  // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0016 s gives 2.1, cut to 2.
  return static_cast<long>(seconds * 1000.0 + 0.5);
}

// Query strings can carry keys; diagnostics name the address without them.
std::string withoutQuery(const std::string& url) {
  return url.substr(0, url.find('?'));
}

}  // namespace

struct HttpClient::Transfer {
  Handle handle = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  HttpRequest request;
  HttpResponse response;
  Done done;
  Progress progress;
  bool tooLarge = false;
  bool cancelled = false;
  bool fileFailed = false;
  std::FILE* file = nullptr;
  std::uint64_t bodyBytes = 0;
  std::uint64_t reportedReceived = 0;
  std::uint64_t reportedTotal = 0;

  ~Transfer() {
    closeFile();
    if (headerList) curl_slist_free_all(headerList);
    if (easy) curl_easy_cleanup(easy);
  }

  // The stall limit ended it, not the whole-request limit.
  bool stalled(int curlResult) const {
    if (curlResult != CURLE_OPERATION_TIMEDOUT || request.stallSeconds <= 0) return false;
    if (request.timeoutSeconds <= 0) return true;
    // curl gives one code for the whole-request and the low-speed limit, so the elapsed time has
    // to tell them apart: with a 30 s limit, a time-out after 12 s is taken as a stall.
    double elapsed = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME, &elapsed);
    return elapsed < request.timeoutSeconds;
  }

  void closeFile() {
    if (file) std::fclose(file);
    file = nullptr;
  }

  // Error pages stay in memory, so they never overwrite a partial download.
  bool answerIsContent() const {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status <= 299;
  }

  // Opened at the first body byte, when the status tells whether the server
  // honoured the range.
  bool openFile() {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // A server may ignore the range and answer 200 with the whole file; appending that to the part
    // on disk would repeat its start, so only 206 appends.
    const bool resumed = request.rangeFrom > 0 && status == 206;
    file = openPrivateFile(request.saveToFile, resumed);
    return file != nullptr;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    // The bound is tested before the chunk is stored and counts this transfer's bytes, not those
    // before rangeFrom: with a limit of 10 and 8 received, 2 more pass and 3 do not.
    if (t->bodyBytes + n > t->request.maxBodyBytes) {
      t->tooLarge = true;
      return 0;  // makes curl stop the transfer with a write error
    }
    t->bodyBytes += n;
    if (t->request.saveToFile.empty() || !t->answerIsContent()) {
      t->response.body.append(data, n);
      return n;
    }
    if (!t->file && !t->openFile()) {
      t->fileFailed = true;
      return 0;
    }
    if (std::fwrite(data, 1, n, t->file) != n) {
      t->fileFailed = true;
      return 0;
    }
    return n;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    std::string line(data, n);
    const auto colon = line.find(':');
    // Only the first colon splits, so "X: a:b" gives "X" and "a:b"; repeated names stay as
    // separate entries.
    if (colon != std::string::npos) {
      auto trim = [](std::string s) {
        const char* ws = " \t\r\n";
        s.erase(0, s.find_first_not_of(ws));
        s.erase(s.find_last_not_of(ws) + 1);
        return s;
      };
      t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    } else if (line.rfind("HTTP/", 0) == 0) {
      t->response.headers.clear();  // a new answer (after a redirect or 100-continue)
    }
    return n;
  }
};

HttpClient::HttpClient(LineSink& sink) : sink_(sink) {
  ensureCurlGlobal();
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  // The easy handles leave the multi handle before ~Transfer cleans them up, and the multi handle
  // goes last; no completion runs here.
  for (auto& t : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
  transfers_.clear();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient::Handle HttpClient::send(HttpRequest request, Done done, Progress progress) {
  auto t = std::make_unique<Transfer>();
  t->handle = next_++;
  t->request = std::move(request);
  t->done = std::move(done);
  t->progress = std::move(progress);
  t->easy = curl_easy_init();
  CURL* e = t->easy;
  const HttpRequest& r = t->request;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  // Keeps curl from using signals for time-outs, which are process-wide and ill suited to a
  // program with threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  // Lets pump() get from curl's message back to the Transfer; the unique_ptr keeps this address
  // fixed when the list grows.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  if (r.timeoutSeconds > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(r.timeoutSeconds));
  if (r.connectTimeoutSeconds > 0)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(r.connectTimeoutSeconds));
  if (r.stallSeconds > 0) {
    // curl switches the stall check off when either value is 0, so the rate is at least 1 and 0.4
    // s is rounded up to 1 s.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(std::max<std::uint64_t>(r.minBytesPerSecond, 1)));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(r.stallSeconds)));
  }
  if (r.rangeFrom > 0) {
    const std::string range = fmt::format("{}-", r.rangeFrom);
    curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
  }
  if (r.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // curl keeps only a pointer to the body, so it must be the Transfer's own copy, which lives as
    // long as the handle; the explicit size lets it hold NUL bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
  }
  for (const auto& [name, value] : r.headers) {
    t->headerList = curl_slist_append(t->headerList, (name + ": " + value).c_str());
  }
  if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

  const Handle handle = t->handle;
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  transfers_.push_back(std::move(t));
  return handle;
}

void HttpClient::cancel(Handle handle) {
  for (auto& t : transfers_) {
    // Only marks the transfer: a completion may call this while pump() is still at work, so
    // removal waits for the sweep.
    if (t->handle == handle) t->cancelled = true;
  }
}

std::size_t HttpClient::pending() const {
  return static_cast<std::size_t>(
      std::count_if(transfers_.begin(), transfers_.end(), [](const auto& t) { return !t->cancelled; }));
}

void HttpClient::pump() {
  if (transfers_.empty()) return;
  CURLM* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(multi, &running);

  for (auto& t : transfers_) {
    if (!t->progress || t->cancelled) continue;
    curl_off_t received = 0, total = 0;
    curl_easy_getinfo(t->easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    // curl gives -1 for an unknown length, which is reported as 0.
    auto r = static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0));
    auto n = static_cast<std::uint64_t>(std::max<curl_off_t>(total, 0));
    if (r != t->reportedReceived || n != t->reportedTotal) {
      t->reportedReceived = r;
      t->reportedTotal = n;
      t->progress(r, n);
    }
  }

  // The messages are copied out first because removing a handle, as finish() does, invalidates
  // curl's message.
  std::vector<std::pair<Transfer*, int>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* priv = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
    finished.emplace_back(static_cast<Transfer*>(priv), static_cast<int>(msg->data.result));
  }
  for (auto& [transfer, result] : finished) finish(*transfer, result);

  // Completions may have sent or cancelled requests; drop cancelled ones now.
  for (auto& t : transfers_) {
    // A transfer cancelled by its caller stops here; finish() has already detached the completed
    // ones, and a second removal does no harm.
    if (t->cancelled && t->easy) curl_multi_remove_handle(multi, t->easy);
  }
  std::erase_if(transfers_, [](const auto& t) { return t->cancelled; });
}

void HttpClient::reportNoAnswer(const std::string& url, const std::string& error) {
  sink_.line(fmt::format("http: no answer from {}: {}", withoutQuery(url), error));
}

void HttpClient::finish(Transfer& t, int curlResult) {
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
  // Closing before the completion runs writes out the buffered bytes, so the handler can open or
  // move the file.
  t.closeFile();
  // The flag is read before it is set, as an earlier completion in the same pump may have
  // cancelled this request.
  const bool wasCancelled = t.cancelled;
  t.cancelled = true;  // swept after this pump
  if (wasCancelled) return;
  HttpResponse& response = t.response;
  if (curlResult == CURLE_OK) {
    response.readyState = 4;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.status);
  } else {
    response.readyState = 1;
    response.status = 0;
    // The transfer's own flags are asked first, since curl would report both cases as a mere write
    // error.
    response.error = t.tooLarge     ? fmt::format("answer larger than {} bytes", t.request.maxBodyBytes)
                     : t.fileFailed ? "cannot write " + t.request.saveToFile
                     : t.stalled(curlResult)
                         ? fmt::format("stalled: under {} bytes a second for {} s",
                                       t.request.minBytesPerSecond, std::ceil(t.request.stallSeconds))
                         : curl_easy_strerror(static_cast<CURLcode>(curlResult));
    // A partial body is dropped so that it is not taken for an answer; bytes already saved to a
    // file stay for a later resume.
    response.body.clear();
    reportNoAnswer(t.request.url, response.error);
  }
  if (t.done) {
    Done done = std::move(t.done);
    // The response belongs to the Transfer, which the sweep destroys, so a handler that needs it
    // later must copy it.
    done(response);
  }
}

}  // namespace felt
