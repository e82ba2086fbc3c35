/*
 * Puts a run's network outcomes onto a tape and, in a replay, gives them back without touching the
 * network. While recording, the real socket acts first and what came of it is then written as a
 * "tcp" input, either directly or, when frames are masked, through the ReceivedFrames helper.
 * While replaying, those inputs are taken in the order they were written. The op names and field
 * names are the contract between the two halves, so a change on one side needs the same change on
 * the other.
 */
#include "replay/tape_socket.h"

#include "replay/tape_format.h"

namespace felt::replay {

namespace {

// What the replay cannot answer fails like a network that went away.
constexpr const char* kNotRecorded = "not in the recording";

Value row(const char* op) {
  Value fields = Value::table();
  fields.set("op", op);
  return fields;
}

}  // namespace

RecordingSocket::RecordingSocket(std::unique_ptr<TcpSocket> real, TapeWriter& tape,
                                 ReceivedFrames::SchemaOf schemaOf)
    : real_(std::move(real)), tape_(tape) {
  // The tape's choice is read once, here, so the tape has to be open before the socket is made.
  if (!tape.keepsPersonal()) received_.emplace(tape, std::move(schemaOf));
}

std::string RecordingSocket::outcome(const char* op, std::string result) {
  Value fields = row(op);
  fields.set("result", result);
  tape_.input("tcp", fields);
  return result;
}

std::string RecordingSocket::connect(const std::string& addr, std::uint16_t port, double timeout) {
  return outcome("connect", real_->connect(addr, port, timeout));
}

std::string RecordingSocket::startConnect(const std::string& addr, std::uint16_t port) {
  return outcome("start", real_->startConnect(addr, port));
}

std::string RecordingSocket::pollConnect() {
  return outcome("poll", real_->pollConnect());
}

IoResult RecordingSocket::send(std::string_view data) {
  IoResult result = real_->send(data);
  Value fields = row("send");
  fields.set("bytes", result.bytes);
  fields.set("error", result.error);
  tape_.input("tcp", fields);
  return result;
}

IoResult RecordingSocket::receive(std::size_t n, std::string& out) {
  // The buffer may already hold earlier bytes, and only what lies past this offset is new: with 10
  // bytes held and 4 received, the tape gets the last 4.
  const std::size_t before = out.size();
  IoResult result = real_->receive(n, out);
  // Only a timeout without bytes goes unwritten; any other error, even with no bytes, still makes
  // a row.
  if (result.bytes == 0 && result.error == "timeout") return result;
  if (received_) {
    received_->add(std::string_view(out).substr(before), result.error);
    return result;
  }
  Value fields = row("recv");
  fields.set("data", toBase64(std::string_view(out).substr(before)));
  fields.set("error", result.error);
  tape_.input("tcp", fields);
  return result;
}

void RecordingSocket::close() {
  if (received_) received_->close();
  real_->close();
}

std::optional<Value> ReplayingSocket::take(const char* op) {
  const Value* next = tape_.peekInput("tcp");
  // The row is only peeked at until its op fits. If the tape holds "send" and "poll" is asked for,
  // the difference is noted and the "send" stays for a later call.
  if (!next || next->get("op").toText() != op) {
    tape_.differ(next ? "tcp " + next->get("op").toText() : "no tcp input in this tick",
                 std::string("tcp ") + op);
    return std::nullopt;
  }
  return tape_.takeInput("tcp");
}

std::string ReplayingSocket::outcome(const char* op) {
  std::optional<Value> recorded = take(op);
  return recorded ? recorded->get("result").toText() : kNotRecorded;
}

std::string ReplayingSocket::connect(const std::string&, std::uint16_t, double) {
  return outcome("connect");
}

std::string ReplayingSocket::startConnect(const std::string&, std::uint16_t) {
  return outcome("start");
}

std::string ReplayingSocket::pollConnect() {
  return outcome("poll");
}

IoResult ReplayingSocket::send(std::string_view data) {
  std::optional<Value> recorded = take("send");
  if (!recorded) return {0, kNotRecorded};
  const auto bytes = static_cast<std::size_t>(recorded->get("bytes").asInteger());
  // A longer send than recorded is the module's own change, named by the
  // trace rows; what the replay can do is take no more than was offered.
  return {std::min(bytes, data.size()), recorded->get("error").toText()};
}

IoResult ReplayingSocket::receive(std::size_t n, std::string& out) {
  const Value* next = tape_.peekInput("tcp");
  // No difference is noted here, because the recording leaves no row for a receive that timed out.
  if (!next || next->get("op").toText() != "recv") return {0, "timeout"};
  Value recorded = *tape_.takeInput("tcp");
  std::optional<std::string> data = fromBase64(recorded.get("data").toText());
  // The caller's limit holds in a replay too: a row of 300 bytes against an n of 256 fails and
  // leaves out unchanged.
  if (!data || data->size() > n) {
    tape_.differ("a recv of at most " + std::to_string(n) + " bytes", "a recorded recv that does not fit");
    return {0, kNotRecorded};
  }
  out += *data;
  return {data->size(), recorded.get("error").toText()};
}

void ReplayingSocket::close() {
  open_ = false;
}

}  // namespace felt::replay
