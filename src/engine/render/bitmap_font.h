#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/cache/texture.h"

namespace felt {

// A bitmap font in the text form of the .fnt format: "common lineHeight=..",
// "page id=0 file=..", and one "char id=.. x= y= width= height= xoffset=
// yoffset= xadvance=" line per glyph. One page only.
struct BitmapFont {
  struct Glyph {
    int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
  };
  int lineHeight = 0;
  int base = 0;
  std::string pageFile;
  TexturePtr texture;
  std::unordered_map<char32_t, Glyph> glyphs;

  // Width of a line (sum of advances; unknown characters add nothing).
  int lineWidth(std::string_view utf8) const;
};

// Parses the text; nullopt with `error` set for text that is not a usable
// font (no common line, no page, no glyph, or a glyph with negative size).
std::optional<BitmapFont> parseBitmapFont(std::string_view text, std::string* error);

// The code points of a UTF-8 text; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

}  // namespace felt
