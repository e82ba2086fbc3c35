#pragma once

#include <string>
#include <string_view>

namespace felt {

// Cuts a display name to at most `number` bytes of UTF-8 plus "...". A
// multi-byte character that holds byte `number` is dropped whole, so the cut
// never splits a character of well-formed text. A limit below 1 leaves only
// "..." for any non-empty text.
std::string stringHandle(std::string_view label, int number);

}  // namespace felt
