#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "net/proto_schema.h"
#include "replay/personal_schemas.h"
#include "replay/tape_writer.h"

namespace felt::replay {

// The bytes one connection received, written to the tape as "recv" inputs
// with the personal fields of each proxy frame masked in place (same length,
// so the stream replays byte for byte as far as the client can tell); the
// body of a frame no schema reads is blanked, as the client reads none of it. A
// frame is masked once it has come whole: the receives that hold part of it
// wait, open on the tape, meanwhile, and stand with the frame's body blanked
// should the run end first (the client never read that body either).
class ReceivedFrames {
 public:
  // The schema a frame of `msgId` is read with, or null; asked without a
  // log line, as the run's own decoding logs what it must.
  using SchemaOf = std::function<const MessageSchema*(std::uint32_t msgId)>;

  ReceivedFrames(TapeWriter& tape, SchemaOf schemaOf) : tape_(tape), schemaOf_(std::move(schemaOf)) {}
  ~ReceivedFrames() { close(); }
  ReceivedFrames(const ReceivedFrames&) = delete;
  ReceivedFrames& operator=(const ReceivedFrames&) = delete;

  // One receive that got `bytes` (and `error`).
  void add(std::string_view bytes, const std::string& error);
  // The connection ended: what waits is written as it stands.
  void close();

 private:
  struct Chunk {
    TapeWriter::RowId row = 0;
    bool opened = false;
    std::size_t size = 0;
    std::string error;
  };
  // Masks every frame that has come whole.
  void maskWholeFrames();
  // Writes the receives that lie wholly in masked frames.
  void writeFinished();
  // The first `size` bytes at `at` of stream_, the body of the frame not yet
  // whole blanked.
  std::string fitToWrite(std::size_t at, std::size_t size) const;

  TapeWriter& tape_;
  SchemaOf schemaOf_;
  PersonalSchemas personal_;
  std::string stream_;       // from the first byte of the oldest receive not yet written
  std::size_t frameAt_ = 0;  // where in stream_ the frame not yet whole starts
  // After a header no frame can have, the client reads no further frame.
  bool broken_ = false;
  std::deque<Chunk> chunks_;
};

}  // namespace felt::replay
