#pragma once

// The Debug Adapter Protocol's framing: a "Content-Length: N" header block,
// a blank line, then N bytes of JSON. Both sizes are bounded, so a client
// that sends garbage or a huge message costs nothing but its connection.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace felt::script {

class DapReader {
 public:
  static constexpr std::size_t kMaxHeaderBytes = 1024;
  static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole message (null when its body is no JSON object); nullopt
  // when more bytes are needed or the stream is broken (error() then says
  // why, and nothing more is read).
  std::optional<nlohmann::json> next();
  const std::string& error() const { return error_; }

 private:
  std::optional<nlohmann::json> fail(std::string why);

  std::string buffer_;
  std::string error_;
};

// One message framed for the wire.
std::string frameDapMessage(const nlohmann::json& message);

}  // namespace felt::script
