/*
 * Turns the text of a .fnt font into a BitmapFont and measures strings with it. parseBitmapFont
 * goes line by line, reads values through intField and field, and gives up at the first bad common
 * or char line. It leaves the texture unset. decodeUtf8 supplies the code points that lineWidth
 * looks up among the glyphs.
 */
#include "engine/render/bitmap_font.h"

#include <charconv>
#include <sstream>

namespace felt {
namespace {

// Reads `key=value` from a .fnt line; quoted values lose their quotes.
std::optional<std::string> field(const std::string& line, std::string_view key) {
  // The leading space makes the key match as a whole word, so "id" is not found inside " grid=3".
  std::string needle = " " + std::string(key) + "=";
  auto pos = line.find(needle);
  if (pos == std::string::npos) return std::nullopt;
  pos += needle.size();
  // A quoted value may hold spaces; without its closing quote it counts as missing.
  if (pos < line.size() && line[pos] == '"') {
    auto end = line.find('"', pos + 1);
    if (end == std::string::npos) return std::nullopt;
    return line.substr(pos + 1, end - pos - 1);
  }
  auto end = line.find(' ', pos);
  return line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

std::optional<int> intField(const std::string& line, std::string_view key) {
  auto v = field(line, key);
  if (!v) return std::nullopt;
  int out = 0;
  auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), out);
  // The whole value must be a number that fits an int: "12px" and an empty value give nullopt.
  if (ec != std::errc() || p != v->data() + v->size()) return std::nullopt;
  return out;
}

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= s.size())) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte; each later byte adds six. E0 A4 85 gives 0, then
    // 0x24, then 0x905.
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      // Skips one byte, not the whole sequence, so a valid character right after a broken lead
      // byte is still read.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

int BitmapFont::lineWidth(std::string_view utf8) const {
  int w = 0;
  for (char32_t c : decodeUtf8(utf8))
    if (auto it = glyphs.find(c); it != glyphs.end()) w += it->second.xadvance;
  return w;
}

std::optional<BitmapFont> parseBitmapFont(std::string_view text, std::string* error) {
  BitmapFont font;
  bool haveCommon = false;
  std::istringstream in{std::string(text)};
  std::string line;
  auto fail = [&](const std::string& why) -> std::optional<BitmapFont> {
    if (error) *error = why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = " " + line;
    // A prefix test. The trailing space in these tags keeps "chars count=95" from passing as a
    // char line.
    if (line.rfind(" common ", 0) == 0) {
      auto lh = intField(line, "lineHeight");
      if (!lh || *lh <= 0) return fail("bad common line");
      font.lineHeight = *lh;
      font.base = intField(line, "base").value_or(*lh);
      haveCommon = true;
    } else if (line.rfind(" page ", 0) == 0) {
      if (auto f = field(line, "file")) font.pageFile = *f;
    } else if (line.rfind(" char ", 0) == 0) {
      auto id = intField(line, "id");
      BitmapFont::Glyph g;
      auto x = intField(line, "x"), y = intField(line, "y"), w = intField(line, "width"),
           h = intField(line, "height");
      if (!id || !x || !y || !w || !h || *id < 0 || *x < 0 || *y < 0 || *w < 0 || *h < 0)
        return fail("bad char line");
      g = {*x,
           *y,
           *w,
           *h,
           intField(line, "xoffset").value_or(0),
           intField(line, "yoffset").value_or(0),
           intField(line, "xadvance").value_or(*w)};
      // A repeated id replaces the earlier glyph.
      font.glyphs[static_cast<char32_t>(*id)] = g;
    }
  }
  if (!haveCommon) return fail("no common line");
  if (font.pageFile.empty()) return fail("no page file");
  if (font.glyphs.empty()) return fail("no glyphs");
  return font;
}

}  // namespace felt
