/*
 * Gathers receives into one stream, masks the frames in it as they complete and writes the
 * receives off its front. Each add masks first, then writes what is finished, then opens a row for
 * its own receive if that still waits. Frames and receives need not line up: one receive may hold
 * several frames, or one frame span many receives.
 */
#include "replay/received_frames.h"

#include <algorithm>

#include "net/msg_probuf.h"

namespace felt::replay {

void ReceivedFrames::add(std::string_view bytes, const std::string& error) {
  stream_ += bytes;
  chunks_.push_back(Chunk{0, false, bytes.size(), error});
  maskWholeFrames();
  writeFinished();
  if (chunks_.empty()) return;
  Chunk& newest = chunks_.back();
  if (newest.opened) return;
  newest.row = tape_.received(fitToWrite(stream_.size() - newest.size, newest.size), newest.error, true);
  newest.opened = true;
}

void ReceivedFrames::close() {
  // Each receive left here was given its row by add, so there is one to close.
  std::size_t at = 0;
  for (const Chunk& chunk : chunks_) {
    tape_.closeReceived(chunk.row, fitToWrite(at, chunk.size));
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
    // dwSize counts the header too; the rest of the frame comes with a later add.
    if (stream_.size() - frameAt_ < head.head.dwSize) break;
    const std::size_t bodyAt = frameAt_ + kMessageHeadSize;
    const MessageSchema* schema = schemaOf_(head.head.dwMsgID);
    if (!schema) {
      // No schema reads it, so the client sees none of it either.
      std::fill(stream_.begin() + static_cast<std::ptrdiff_t>(bodyAt),
                stream_.begin() + static_cast<std::ptrdiff_t>(bodyAt + head.head.bodySize()), '\0');
    } else if (personal_.holdsPersonalData(*schema)) {
      std::string body = stream_.substr(bodyAt, head.head.bodySize());
      tape_.mask().maskBody(*schema, body);
      stream_.replace(bodyAt, body.size(), body);
    }
    frameAt_ += head.head.dwSize;
  }
  // No frame can complete after this, so the mark goes to the end and writeFinished lets go of the
  // receives that wait.
  if (broken_) frameAt_ = stream_.size();
}

void ReceivedFrames::writeFinished() {
  while (!chunks_.empty() && chunks_.front().size <= frameAt_) {
    const Chunk& chunk = chunks_.front();
    if (chunk.opened) {
      tape_.closeReceived(chunk.row, stream_.substr(0, chunk.size));
    } else {
      tape_.received(stream_.substr(0, chunk.size), chunk.error, false);
    }
    stream_.erase(0, chunk.size);
    // Offsets count from the front of stream_, so the mark moves back with the cut. With receives
    // of 30 and 50 bytes and a first frame of 60, the first is written, the mark goes from 60 to
    // 30, and the second waits.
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

}  // namespace felt::replay
