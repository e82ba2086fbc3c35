#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"

namespace felt {

// Without leading and trailing blanks, tabs, line feeds, carriage returns,
// vertical tabs and form feeds.
std::string trim(std::string_view text);

// Every byte but ASCII letters, digits, ".", "-" and blank becomes "%XX"
// (upper-case hex); blanks then become "+".
std::string urlEncode(std::string_view text);
// "%" with two hex digits (either case) becomes that byte; "+" stays, as does
// a "%" without two hex digits after it.
std::string urlDecode(std::string_view text);

// The 1-based start of the last match of `pattern` in `text`, overlapping
// matches included; nullopt when there is none. The pattern is plain text,
// except that "%" before a character that is not a letter or digit stands
// for that character itself ("%." is a dot, "%%" a percent sign). An empty
// pattern matches after the last byte.
std::optional<std::size_t> lastString(std::string_view text, std::string_view pattern);

// Shortens a player name to a display width of `limit` units (ASCII half a
// unit, any other character one), ending it with ".." unless `noDots`.
std::string checkName(std::string_view text, double limit = 7, bool noDots = false);

// True when the text contains an e-mail address: a run of ASCII letters,
// digits, ".", "%", "+", "-", then "@", another such run, ".", and two
// letters or digits. A number is read as its text; anything else is false.
bool checkEmail(const Value& text);

}  // namespace felt
