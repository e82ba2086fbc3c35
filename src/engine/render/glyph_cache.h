#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace felt {

// A picture of white text as coverage only: `width` x `height` bytes, the
// baseline `ascent` rows from the top, and the pen starting `originX`
// columns in (a glyph may reach left of its pen).
struct GlyphStrip {
  int width = 0;
  int height = 0;
  int ascent = 0;
  int originX = 0;
  int advance = 0;  // where the next glyph's pen goes
  // The rows that hold any coverage (the others are all zero).
  int inkTop = 0;
  int inkBottom = 0;
  std::vector<std::uint8_t> alpha;
};

// What labels measure and draw text with, so that relabelling goes to the
// font library only for what it has never drawn: each glyph of a face (and
// outline width) is drawn once and kept. Scripts whose letters join and
// reorder (Devanagari) cannot be laid glyph by glyph; their runs are shaped
// whole by the font library and kept by text, a bounded number of them.
class GlyphCache {
 public:
  // The glyphs of one face drawn with one outline width.
  class Face {
   public:
    Face(TTF_Font* face, int outline) : face_(face), outline_(outline) {}
    // The glyph of code point `c`; an empty strip when the face cannot
    // draw it. Valid until the cache is trimmed.
    const GlyphStrip& glyph(char32_t c);
    TTF_Font* font() const { return face_; }
    int outline() const { return outline_; }

   private:
    TTF_Font* face_;
    int outline_;
    std::array<std::unique_ptr<GlyphStrip>, 128> ascii_;
    std::unordered_map<char32_t, std::unique_ptr<GlyphStrip>> others_;
    friend class GlyphCache;
  };

  // Stays valid for the cache's life.
  Face& face(TTF_Font* face, int outline);
  // A run shaped and drawn whole. Valid until the cache is trimmed.
  const GlyphStrip& shapedRun(TTF_Font* face, int outline, std::string_view text);

  // Bounds, so hostile texts cannot grow the cache without end: trimming
  // drops the kept shaped runs (or a face's glyphs beyond ASCII) past them,
  // to be drawn again when next needed. Callers trim before a line, never
  // while they hold strips.
  void trim();
  // Drops every kept glyph and shaped run (a memory warning); how many, and
  // the bytes of their coverage.
  struct Dropped {
    std::size_t strips = 0;
    std::size_t bytes = 0;
  };
  Dropped clear();
  static constexpr std::size_t kMaxShapedRuns = 512;
  static constexpr std::size_t kMaxGlyphsPerFace = 2048;

 private:
  std::map<std::pair<TTF_Font*, int>, Face> faces_;
  struct ShapedKey {
    TTF_Font* face;
    int outline;
    std::string text;
    bool operator<(const ShapedKey& o) const {
      return std::tie(face, outline, text) < std::tie(o.face, o.outline, o.text);
    }
  };
  std::map<ShapedKey, std::unique_ptr<GlyphStrip>> shaped_;
  // The face asked for last, since a line asks for one face many times.
  std::pair<TTF_Font*, int> lastKey_{nullptr, -1};
  Face* last_ = nullptr;
};

// The next code point of `utf8` at `i`, moving `i` past it; a malformed
// sequence reads as U+FFFD and moves one byte.
char32_t nextCodePoint(std::string_view utf8, std::size_t& i);

}  // namespace felt
