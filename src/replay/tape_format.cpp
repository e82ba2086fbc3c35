/*
 * Turns bytes into padded base64 and back, three bytes to four characters. Decoding is strict: a
 * length that is no multiple of four, a character outside the alphabet or padding before the end
 * gives nullopt. Empty input is valid both ways and gives an empty string.
 */
#include "replay/tape_format.h"

#include <array>
#include <cstdint>

namespace felt::replay {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  const auto at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string toBase64(std::string_view bytes) {
  // Rounded up to whole groups, so 4 bytes take 8 characters; what the code below does not
  // overwrite stays as padding.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* to = out.data();
  const auto* from = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3, to += 4) {
    const std::uint32_t group = (from[i] << 16) | (from[i + 1] << 8) | from[i + 2];
    to[0] = kAlphabet[(group >> 18) & 63];
    to[1] = kAlphabet[(group >> 12) & 63];
    to[2] = kAlphabet[(group >> 6) & 63];
    to[3] = kAlphabet[group & 63];
  }
  // One byte left over fills two characters and two fill three: "M" (0x4D) becomes "TQ==".
  if (i < bytes.size()) {
    std::uint32_t group = from[i] << 16;
    if (i + 1 < bytes.size()) group |= from[i + 1] << 8;
    to[0] = kAlphabet[(group >> 18) & 63];
    to[1] = kAlphabet[(group >> 12) & 63];
    if (i + 1 < bytes.size()) to[2] = kAlphabet[(group >> 6) & 63];
  }
  return out;
}

std::optional<std::string> fromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::array<int, 4> s{};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding only at the very end, and at most two.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        s[k] = 0;
        ++padding;
        continue;
      }
      // Once padding has begun nothing else may follow, so "TQ=A" is refused.
      if (padding > 0) return std::nullopt;
      s[k] = sextet(c);
      if (s[k] < 0) return std::nullopt;
    }
    const std::uint32_t group = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
    out += static_cast<char>((group >> 16) & 0xff);
    // Each '=' stands for one byte less: "TQ==" gives back one byte, a group with a single '='
    // two.
    if (padding < 2) out += static_cast<char>((group >> 8) & 0xff);
    if (padding < 1) out += static_cast<char>(group & 0xff);
  }
  return out;
}

}  // namespace felt::replay
