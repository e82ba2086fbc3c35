#pragma once

#include <memory>
#include <optional>

#include "platform/tcp_socket.h"
#include "replay/received_frames.h"
#include "replay/tape_reader.h"
#include "replay/tape_writer.h"

namespace felt::replay {

// A system socket whose outcomes are written to the tape as inputs of door
// "tcp": connect results, the bytes received and how much each send took.
// A receive that found nothing is not written; the replay answers that by
// default. Unless the tape keeps personal data, the frames received are
// masked (ReceivedFrames), read with the schemas `schemaOf` gives.
class RecordingSocket final : public TcpSocket {
 public:
  RecordingSocket(std::unique_ptr<TcpSocket> real, TapeWriter& tape, ReceivedFrames::SchemaOf schemaOf);

  bool setNoDelay() override { return real_->setNoDelay(); }
  std::string connect(const std::string& addr, std::uint16_t port, double timeout) override;
  std::string startConnect(const std::string& addr, std::uint16_t port) override;
  std::string pollConnect() override;
  IoResult send(std::string_view data) override;
  IoResult receive(std::size_t n, std::string& out) override;
  void close() override;
  bool isOpen() const override { return real_->isOpen(); }

 private:
  std::string outcome(const char* op, std::string result);

  std::unique_ptr<TcpSocket> real_;
  TapeWriter& tape_;
  std::optional<ReceivedFrames> received_;  // masking; none when personal data is kept
};

// Stands in for the network in a replay: every answer comes from the tape's
// "tcp" inputs of the tick. An outcome asked for that the tape does not hold
// is a difference, and the socket reports it as a failure.
class ReplayingSocket final : public TcpSocket {
 public:
  explicit ReplayingSocket(TapeReader& tape) : tape_(tape) {}

  bool setNoDelay() override { return true; }
  std::string connect(const std::string& addr, std::uint16_t port, double timeout) override;
  std::string startConnect(const std::string& addr, std::uint16_t port) override;
  std::string pollConnect() override;
  IoResult send(std::string_view data) override;
  IoResult receive(std::size_t n, std::string& out) override;
  void close() override;
  bool isOpen() const override { return open_; }

 private:
  // The next "tcp" input, which must be of `op`.
  std::optional<Value> take(const char* op);
  std::string outcome(const char* op);

  TapeReader& tape_;
  bool open_ = true;
};

}  // namespace felt::replay
