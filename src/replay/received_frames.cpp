#include "replay/received_frames.h"

#include "net/msg_probuf.h"
#include "replay/tape_format.h"

namespace felt::replay {

void ReceivedFrames::add(std::string_view bytes, const std::string& error) {
  stream_ += bytes;
  chunks_.push_back(Chunk{0, false, bytes.size(), error});
  maskWholeFrames();
  writeFinished();
  if (chunks_.empty()) return;
  Chunk& newest = chunks_.back();
  if (newest.opened) return;
  newest.row =
      tape_.openInput("tcp", row(fitToWrite(stream_.size() - newest.size, newest.size), newest.error));
  newest.opened = true;
}

void ReceivedFrames::close() {
  std::size_t at = 0;
  for (const Chunk& chunk : chunks_) {
    tape_.closeInput(chunk.row, row(fitToWrite(at, chunk.size), chunk.error));
    at += chunk.size;
  }
  chunks_.clear();
  stream_.clear();
  frameAt_ = 0;
  broken_ = false;
}

void ReceivedFrames::maskWholeFrames() {
  while (!broken_ && stream_.size() - frameAt_ >= kMessageHeadSize) {
    const HeadRead head = readMessageHead(std::string_view(stream_).substr(frameAt_));
    if (!head.ok()) {
      broken_ = true;
      break;
    }
    if (stream_.size() - frameAt_ < head.head.dwSize) break;
    std::string body = stream_.substr(frameAt_ + kMessageHeadSize, head.head.bodySize());
    if (const MessageSchema* schema = schemaOf_(head.head.dwMsgID)) {
      tape_.mask().maskBody(*schema, body);
    } else {
      // No schema reads it, so the client sees none of it either.
      body.assign(body.size(), '\0');
    }
    stream_.replace(frameAt_ + kMessageHeadSize, body.size(), body);
    frameAt_ += head.head.dwSize;
  }
  if (broken_) frameAt_ = stream_.size();
}

void ReceivedFrames::writeFinished() {
  while (!chunks_.empty() && chunks_.front().size <= frameAt_) {
    const Chunk& chunk = chunks_.front();
    Value fields = row(std::string_view(stream_).substr(0, chunk.size), chunk.error);
    if (chunk.opened) {
      tape_.closeInput(chunk.row, std::move(fields));
    } else {
      tape_.input("tcp", std::move(fields));
    }
    stream_.erase(0, chunk.size);
    frameAt_ -= chunk.size;
    chunks_.pop_front();
  }
}

std::string ReceivedFrames::fitToWrite(std::size_t at, std::size_t size) const {
  std::string bytes = stream_.substr(at, size);
  const std::size_t bodyAt = frameAt_ + kMessageHeadSize;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (at + i >= bodyAt) bytes[i] = '\0';
  }
  return bytes;
}

Value ReceivedFrames::row(std::string_view bytes, const std::string& error) const {
  Value fields = Value::table();
  fields.set("op", "recv");
  fields.set("data", toBase64(bytes));
  fields.set("error", error);
  return fields;
}

}  // namespace felt::replay
