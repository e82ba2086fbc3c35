/*
 * Works on text byte by byte: trimming, URL coding, searching from the end, shortening names and
 * spotting e-mail addresses. The character tests are written out for ASCII, so the device's locale
 * has no influence and bytes of 128 and up are never taken for letters or blanks. The functions
 * keep no state and return new strings.
 */
#include "util/format_text.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace felt {

namespace {

bool isSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isEmailChar(unsigned char c) {
  return isAlnum(c) || c == '.' || c == '%' || c == '+' || c == '-';
}

// -1 marks a byte that is no hex digit, which urlDecode uses to leave the "%" as it stands.
int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The plain text a pattern stands for, with "%<punct>" escapes taken out.
std::string literalOf(std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = pattern[i];
    // A "%" at the very end, or before a letter or digit, is kept as an ordinary character.
    if (c == '%' && i + 1 < pattern.size() && !isAlnum(pattern[i + 1])) {
      out += pattern[++i];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string urlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The bytes are taken as unsigned so that the shift below yields an index from 0 to 15: byte
  // 0xE4 becomes "%E4".
  for (unsigned char c : text) {
    if (c == ' ') {
      out += '+';
    } else if (isAlnum(c) || c == '.' || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

std::string urlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: for "%41", i is 0 and i + 2 is 2, the last index.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // The decoded byte is not looked at again, so "%2541" gives "%41" and not "A".
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<std::size_t> lastString(std::string_view text, std::string_view pattern) {
  std::string needle = literalOf(pattern);
  std::size_t at = text.rfind(needle);
  if (at == std::string_view::npos) return std::nullopt;
  // rfind counts from 0 and the result from 1. For an empty needle rfind gives the text's size,
  // hence size + 1.
  return at + 1;
}

// Adds up widths until `limit` is reached, then cuts at a character's end. Twenty ASCII letters
// with limit 7 reach width 7 at the 14th; two units make way for the dots, so endAt[5], 10 bytes,
// is kept and ".." follows.
std::string checkName(std::string_view text, double limit, bool noDots) {
  const double size = static_cast<double>(text.size());
  // No byte adds more than one unit, so a text with no more bytes than `limit` must fit.
  if (limit >= size) return std::string(text);
  // endAt[k]: bytes up to the end of the character that first brought the
  // width to k whole units.
  std::vector<std::size_t> endAt;
  double width = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // The lead byte of a UTF-8 character tells how many bytes to step over.
    unsigned char c = text[i];
    std::size_t step = 1;
    double add = 0;
    if (c >= 1 && c <= 127) {
      add = 0.5;
    } else if (c >= 128 && c <= 191) {
      step = 3, add = 1;
    } else if (c >= 192 && c <= 223) {
      step = 2, add = 1;
    } else if (c >= 224 && c <= 239) {
      step = 3, add = 1;
    } else if (c >= 240 && c <= 247) {
      step = 4, add = 1;
    }
    width += add;
    std::size_t end = i + step;
    std::size_t whole = static_cast<std::size_t>(width);
    while (endAt.size() <= whole) endAt.push_back(end);
    // Tested before the limit, so a text whose last character just reaches the limit stays whole:
    // 14 ASCII letters with limit 7 get no dots.
    if (end >= text.size()) return std::string(text);
    if (width >= limit) {
      if (noDots) return std::string(text.substr(0, end));
      if (limit > 2) {
        // width has reached `limit` here, so endAt already holds an entry for this smaller index.
        std::size_t k = static_cast<std::size_t>(std::floor(limit - 2));
        return std::string(text.substr(0, endAt[k])) + "..";
      }
      return std::string(text.substr(0, end)) + "..";
    }
    i = end;
  }
  return std::string(text);
}

bool checkEmail(const Value& value) {
  if (!value.isText() && !value.isNumber()) return false;
  const std::string text = value.isText() ? value.asText() : value.toText();
  const std::size_t n = text.size();
  // Starts at 1 because a character must stand before the "@".
  for (std::size_t at = 1; at < n; ++at) {
    if (text[at] != '@' || !isEmailChar(text[at - 1])) continue;
    // The run after "@" holds the dot too; a dot inside it, after at least
    // one character, followed by two letters or digits, completes the address.
    for (std::size_t j = at + 1; j < n && isEmailChar(text[j]); ++j) {
      if (j >= at + 2 && text[j] == '.' && j + 2 < n && isAlnum(text[j + 1]) && isAlnum(text[j + 2]))
        return true;
    }
  }
  return false;
}

}  // namespace felt
