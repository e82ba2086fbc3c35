/*
 * Cuts a byte stream into JSON messages and frames outgoing ones. Bytes gather in the buffer until
 * a header block and its whole body are there; next() then removes them, so one feed may hold
 * several messages and next() is repeated until it gives nullopt. A framing error ends the reader
 * for good, while a bad body costs only its own message.
 */
#include "script/debugger_wire.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>

namespace felt::script {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<nlohmann::json> DapReader::fail(std::string why) {
  // A non-empty error_ is also the mark of a broken stream, so `why` must not be empty.
  error_ = std::move(why);
  buffer_.clear();
  return std::nullopt;
}

std::optional<nlohmann::json> DapReader::next() {
  // After the stream breaks nothing more is read from it.
  if (!error_.empty()) return std::nullopt;
  {
    const std::size_t end = buffer_.find("\r\n\r\n");
    if (end == std::string::npos) {
      if (buffer_.size() > kMaxHeaderBytes) return fail("a header longer than 1024 bytes");
      return std::nullopt;
    }
    if (end > kMaxHeaderBytes) return fail("a header longer than 1024 bytes");
    std::optional<std::size_t> length;
    std::string_view headers(buffer_.data(), end);
    while (!headers.empty()) {
      // The last header line has no line end of its own, as the block stops before it; npos then
      // becomes the remaining size.
      const std::size_t lineEnd = std::min(headers.find("\r\n"), headers.size());
      const std::string_view line = headers.substr(0, lineEnd);
      headers.remove_prefix(std::min(lineEnd + 2, headers.size()));
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) return fail("a header line without ':'");
      if (lower(trim(line.substr(0, colon))) != "content-length") continue;
      const std::string_view value = trim(line.substr(colon + 1));
      std::size_t n = 0;
      auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the first non-digit, so "12x" is refused by the pointer check, and a
      // number too large for size_t by ec.
      if (ec != std::errc() || ptr != value.data() + value.size())
        return fail("a Content-Length that is not a number");
      length = n;
    }
    if (!length) return fail("a message without Content-Length");
    if (*length > kMaxBodyBytes)
      return fail(fmt::format("a message of {} bytes (at most {})", *length, kMaxBodyBytes));
    const std::size_t bodyStart = end + 4;
    // Nothing has been removed yet, so the next call parses the same header again with more bytes
    // behind it.
    if (buffer_.size() - bodyStart < *length) return std::nullopt;
    nlohmann::json message = nlohmann::json::parse(
        buffer_.begin() + static_cast<std::ptrdiff_t>(bodyStart),
        buffer_.begin() + static_cast<std::ptrdiff_t>(bodyStart + *length), nullptr, false);
    buffer_.erase(0, bodyStart + *length);
    // A body that is no JSON object comes back as null: the framing is
    // intact, so the stream goes on without that one message.
    if (!message.is_object()) return nlohmann::json();
    return message;
  }
}

std::string frameDapMessage(const nlohmann::json& message) {
  // Bytes that are not valid UTF-8, as Lua strings may hold, are replaced; the default handler
  // would throw.
  const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return fmt::format("Content-Length: {}\r\n\r\n{}", body.size(), body);
}

}  // namespace felt::script
