/*
 * Turns message ids into type names and lets the codec do the encoding and decoding under that
 * name. A missing name is logged here and a codec failure by the codec, so neither is reported
 * twice.
 */
#include <fmt/format.h>

#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"

namespace felt {

// Both are kept as references and must outlive this object.
MsgProbuf::MsgProbuf(const ProtoCodec& codec, LineSink& log) : codec_(codec), log_(log) {}

std::optional<std::string> MsgProbuf::packData(std::uint32_t m_msgId, const Value& message) const {
  std::optional<std::string_view> name = findMsgName(m_msgId);
  if (!name) {
    log_.line(fmt::format("packData: message id {} has no name, sending an empty body", m_msgId));
    // An empty string, not nullopt: the caller can still tell "send without a body" from "do not
    // send".
    return std::string();
  }
  return codec_.encode(*name, message);
}

std::optional<std::string_view> MsgProbuf::bodyType(std::uint32_t m_msgId, std::size_t bodySize) const {
  std::optional<std::string_view> name = findMsgName(m_msgId);
  if (!name) {
    log_.line(
        fmt::format("unpackData: message id {} has no name ({} body bytes dropped)", m_msgId, bodySize));
  }
  return name;
}

Value MsgProbuf::unpackData(std::uint32_t m_msgId, std::string_view message) const {
  std::optional<std::string_view> name = bodyType(m_msgId, message.size());
  std::optional<Value> decoded;
  if (name) decoded = codec_.decode(*name, message);
  Value result = decoded ? *decoded : Value::table();
  // Covers both a missing name and a failed decode.
  if (!decoded) result.set("m_decodeError", true);
  // Set last, so it overwrites a decoded field of the same name.
  result.set("m_msgId", m_msgId);
  return result;
}

}  // namespace felt
