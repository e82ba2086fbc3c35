/*
 * Records HTTP traffic to a tape and, in a replay, answers requests from that tape. The recording
 * client wraps the caller's callbacks, so each progress report or answer is written as an input
 * before the caller sees it. The replaying client sends nothing: send checks the request against
 * the tape and files its callbacks under a handle, and pump hands them the tick's recorded rows.
 * The handle, written as "seq", ties an answer to its request on both sides.
 */
#include "replay/tape_http.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/json.h"
#include "net/message_dump.h"
#include "replay/tape_format.h"

namespace felt::replay {

namespace {

// A JSON request body as the trace masks it: compared, never replayed.
std::string maskedRequestBody(const std::string& body, bool keepPersonal) {
  if (keepPersonal) return body;
  std::optional<Value> parsed = parseJson(body);
  if (!parsed || !parsed->isTable()) return body;
  return toJson(withoutPersonalData(*parsed));
}

// A JSON answer body with placeholders in the values' shape: the module
// replayed reads it. Other bodies are kept as they are.
std::string maskedAnswerBody(const std::string& body, const TapeWriter& tape) {
  if (tape.keepsPersonal()) return body;
  std::optional<Value> parsed = parseJson(body);
  if (!parsed || !parsed->isTable()) return body;
  return toJson(tape.masked(*parsed));
}

// A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Value requestRow(HttpClient::Handle handle, const HttpRequest& request, bool keepPersonal) {
  Value fields = Value::table();
  // The number is compared along with the rest, so a replay must send its requests in the recorded
  // order to get the same handles.
  fields.set("seq", handle);
  fields.set("method", request.method);
  fields.set("url", request.url);
  fields.set("body", maskedRequestBody(request.body, keepPersonal));
  return fields;
}

HttpClient::Handle RecordingHttpClient::send(HttpRequest request, Done done, Progress progress) {
  // The request is moved into the base class before its row can be written, as the row needs the
  // handle that call returns.
  HttpRequest copy = request;
  // The callbacks are built before the handle is known, so they share this cell and read it when
  // they run. A callback run before it is filled in would write 0.
  auto handle = std::make_shared<Handle>(0);
  Progress recordedProgress;
  if (progress) {
    recordedProgress = [this, handle, progress = std::move(progress)](std::uint64_t received,
                                                                      std::uint64_t total) {
      Value fields = Value::table();
      fields.set("seq", *handle);
      fields.set("op", "progress");
      fields.set("received", received);
      fields.set("total", total);
      tape_.input("http", fields);
      progress(received, total);
    };
  }
  Done recordedDone = [this, handle, saveToFile = request.saveToFile,
                       done = std::move(done)](const HttpResponse& response) {
    Value fields = Value::table();
    fields.set("seq", *handle);
    fields.set("op", "done");
    fields.set("ready", response.readyState);
    fields.set("status", response.status);
    // Only the row is masked; the caller's callback below gets the response as it came.
    fields.set("body", maskedAnswerBody(response.body, tape_));
    Value headers = Value::table();
    std::int64_t index = 0;
    // A list of pairs rather than a table by name, so that the order and repeated names such as
    // Set-Cookie are kept.
    for (const auto& [name, value] : response.headers) {
      Value pair = Value::table();
      pair.set(1, name);
      pair.set(2, value);
      headers.set(++index, pair);
    }
    fields.set("headers", headers);
    fields.set("error", response.error);
    // Read before the caller's callback runs, since that may move or delete the file.
    if (!saveToFile.empty()) fields.set("file", toBase64(fileBytes(saveToFile)));
    tape_.input("http", fields);
    if (done) done(response);
  };
  *handle = HttpClient::send(std::move(request), std::move(recordedDone), std::move(recordedProgress));
  tape_.output("http", requestRow(*handle, copy, tape_.keepsPersonal()));
  return *handle;
}

HttpClient::Handle ReplayingHttpClient::send(HttpRequest request, Done done, Progress progress) {
  const Handle handle = next_++;
  // The tape's header decides the masking, so that the body is written here the way the recording
  // wrote it.
  tape_.output("http", requestRow(handle, request, tape_.header().get("personal").truthy()));
  waiting_[handle] = Waiting{std::move(done), std::move(progress), request.url, request.saveToFile};
  return handle;
}

void ReplayingHttpClient::pump() {
  for (const Value& row : tape_.takeAllInputs("http")) {
    const auto handle = static_cast<Handle>(row.get("seq").asInteger());
    auto at = waiting_.find(handle);
    if (at == waiting_.end()) {
      // The request was never sent here, or was already answered or cancelled. The tick's
      // remaining rows are dropped, as the replay has parted from the recording.
      tape_.differ("an answer to HTTP request " + std::to_string(handle),
                   "no such request waiting in the replay");
      return;
    }
    answer(handle, at->second, row);
  }
}

void ReplayingHttpClient::answer(Handle handle, Waiting& waiting, const Value& row) {
  if (row.get("op").toText() == "progress") {
    if (waiting.progress)
      waiting.progress(static_cast<std::uint64_t>(row.get("received").asInteger()),
                       static_cast<std::uint64_t>(row.get("total").asInteger()));
    // A progress report leaves the request waiting for its answer.
    return;
  }
  HttpResponse response;
  response.readyState = static_cast<int>(row.get("ready").asInteger(1));
  response.status = static_cast<long>(row.get("status").asInteger());
  response.error = row.get("error").toText();
  if (response.readyState != 4) reportNoAnswer(waiting.url, response.error);
  // The recorded bytes go to the path this run's request named, before done is called, so that the
  // callback finds the file there. A row whose bytes do not decode leaves an empty file.
  if (!waiting.saveToFile.empty()) {
    std::ofstream out(waiting.saveToFile, std::ios::binary | std::ios::trunc);
    out << fromBase64(row.get("file").toText()).value_or("");
  } else {
    response.body = row.get("body").toText();
  }
  if (const Table* headers = row.get("headers").asTable()) {
    for (std::size_t i = 1; i <= headers->length(); ++i) {
      const Value pair = headers->get(Value(static_cast<std::int64_t>(i)));
      response.headers.emplace_back(pair.get(1).toText(), pair.get(2).toText());
    }
  }
  // The callback is moved out and the entry erased first, so that done may send or cancel requests
  // and pending no longer counts this one. The waiting reference is dead after the erase.
  Done done = std::move(waiting.done);
  waiting_.erase(handle);
  if (done) done(response);
}

}  // namespace felt::replay
