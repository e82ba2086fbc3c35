#include "ui/string_handle.h"

#include <algorithm>

namespace felt {

namespace {

bool isContinuation(unsigned char byte) {
  return byte >= 128 && byte <= 191;
}

}  // namespace

std::string stringHandle(std::string_view label, int number) {
  if (number >= 0 && label.size() <= static_cast<std::size_t>(number)) return std::string(label);
  if (number < 1) return "...";
  const auto n = static_cast<std::size_t>(number);
  const auto at = [&](std::size_t pos) { return static_cast<unsigned char>(label[pos - 1]); };
  std::size_t keep;
  if (at(n) < 128) {
    keep = n;
  } else if (isContinuation(at(n))) {
    // Back to the character's first byte: up to three continuation bytes, so
    // the last byte of a four-byte character leaves no lead byte behind.
    // Malformed text can put continuation bytes at the very start; the cut
    // then keeps nothing rather than counting back past the first byte.
    std::size_t lead = n;
    while (lead > 1 && n - lead < 3 && isContinuation(at(lead))) --lead;
    keep = lead - 1;
  } else {
    keep = n - 1;
  }
  return std::string(label.substr(0, std::min(keep, label.size()))) + "...";
}

}  // namespace felt
