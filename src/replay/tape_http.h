#pragma once

#include <map>

#include "platform/http_client.h"
#include "replay/tape_reader.h"
#include "replay/tape_writer.h"

namespace felt::replay {

// The system's HTTP client, with each request written as an output ("http":
// its number, method, address and body) and each progress report and answer
// as an input of door "http", at the tick its callback ran.
class RecordingHttpClient final : public HttpClient {
 public:
  RecordingHttpClient(LineSink& sink, TapeWriter& tape) : HttpClient(sink), tape_(tape) {}

  Handle send(HttpRequest request, Done done, Progress progress = {}) override;

 private:
  TapeWriter& tape_;
};

// Stands in for the network in a replay: requests are checked as outputs and
// answered from the tape's "http" inputs at the ticks they came.
class ReplayingHttpClient final : public HttpClient {
 public:
  ReplayingHttpClient(LineSink& sink, TapeReader& tape) : HttpClient(sink), tape_(tape) {}

  Handle send(HttpRequest request, Done done, Progress progress = {}) override;
  void cancel(Handle handle) override { waiting_.erase(handle); }
  void pump() override;
  std::size_t pending() const override { return waiting_.size(); }

 private:
  struct Waiting {
    Done done;
    Progress progress;
    std::string url;
    std::string saveToFile;
  };
  void answer(Handle handle, Waiting& waiting, const Value& row);

  TapeReader& tape_;
  std::map<Handle, Waiting> waiting_;
  Handle next_ = 1;
};

// A request as both sides write and compare it, its body masked unless the
// tape keeps personal data; shared so the two sides cannot drift.
Value requestRow(HttpClient::Handle handle, const HttpRequest& request, bool keepPersonal);

}  // namespace felt::replay
