#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/line_sink.h"
#include "engine/render/glyph_cache.h"

typedef struct _TTF_Font TTF_Font;

namespace felt {

// Which face draws a text: Latin (and everything else) or Devanagari.
enum class FontScript { Latin, Devanagari };

// Where fonts are found at run time. The shell's res/fonts/fonts.json carries
// the same fields; the defaults are the Debian font packages' paths.
struct FontConfig {
  std::vector<std::string> dirs{"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/truetype/noto/"};
  std::string latin = "DejaVuSans.ttf";
  std::string devanagari = "NotoSansDevanagari-Regular.ttf";
};

// Reads a config from JSON text ({"dirs": [...], "latin": "...", "devanagari": "..."});
// missing or ill-typed fields keep their defaults.
FontConfig parseFontConfig(std::string_view json, LineSink& log);

// Opens TrueType faces through SDL2_ttf (FreeType) once per face and pixel
// size, from the font file read into memory once, and picks the face a text
// needs. Owns every TTF_Font it opened and the glyphs drawn with them.
class FontLibrary {
 public:
  explicit FontLibrary(FontConfig config = {}, LineSink* log = nullptr);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Devanagari when the text holds any character of U+0900..U+097F.
  static FontScript scriptOf(std::string_view utf8);

  // Larger sizes are refused: a hostile size must not make FreeType
  // rasterise glyphs of gigabytes.
  static constexpr int kMaxPixelSize = 1024;

  // The face for a script at a pixel size; nullptr (and one log line, once
  // per face) when no file of the config can be opened or the size is out of
  // range.
  TTF_Font* face(FontScript script, int pixelSize);
  TTF_Font* faceFor(std::string_view utf8, int pixelSize) { return face(scriptOf(utf8), pixelSize); }

  // The resolved file of a script's face, "" when none was found.
  std::string fileOf(FontScript script);

  GlyphCache& glyphs() { return glyphs_; }

 private:
  // The bytes of a script's font file, read on first use; empty when none.
  const std::vector<unsigned char>& dataOf(FontScript script);

  FontConfig config_;
  LineSink* log_;
  NullSink nullLog_;
  bool ttfReady_ = false;
  std::map<std::pair<FontScript, int>, TTF_Font*> faces_;
  std::map<FontScript, std::string> files_;
  // Faces of every size read from these; they stay for the faces' life.
  std::map<FontScript, std::vector<unsigned char>> data_;
  GlyphCache glyphs_;
  std::map<FontScript, bool> reported_;
  bool oversizeReported_ = false;
};

}  // namespace felt
