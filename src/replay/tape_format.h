#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace felt::replay {

// A run's tape: JSON lines, the first a header (kFormat, kVersion and the
// starting state), then rows of inputs and outputs by loop tick, written as
// the run goes. docs/replay.md describes every row.
inline constexpr const char* kFormat = "felt-replay";
inline constexpr int kVersion = 2;

// Bytes (socket data) as base64 text inside a JSON row.
std::string toBase64(std::string_view bytes);
// nullopt for a text that is not base64.
std::optional<std::string> fromBase64(std::string_view text);

}  // namespace felt::replay
