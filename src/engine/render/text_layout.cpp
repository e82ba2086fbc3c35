/*
 * Breaks text into lines, measures them and draws them. splitRuns cuts a line into runs by script,
 * and walkLine moves a pen along those runs while gathering the line's extent. Measuring and
 * drawing both go through walkLine, so a line drawn without an outline has the width that was
 * measured. The glyph cache is trimmed on entry to measureLine, layoutText and renderLine, before
 * they walk any line.
 */
#include "engine/render/text_layout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>

namespace felt {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
// once.
std::size_t codePoints(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Without any face (fonts missing) texts still get a plausible size so
// layouts keep their shape; the font library has logged the problem.
float estimateWidth(std::string_view s, int fontSize) {
  // Five code points at size 20 give 0.6 * 20 * 5 = 60.
  return 0.6f * fontSize * codePoints(s);
}

// The block U+0900 to U+097F is encoded as E0 A4 80 to E0 A5 BF, so two bytes are enough to tell.
bool isDevanagariAt(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xE0 &&
         (static_cast<unsigned char>(s[i + 1]) == 0xA4 || static_cast<unsigned char>(s[i + 1]) == 0xA5);
}

bool isLetterLike(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // Setting bit 0x20 folds ASCII capitals onto small letters. Every non-ASCII byte counts as a
  // letter, so punctuation outside ASCII picks its run by its own script.
  return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// Where a line's glyph strips go: each at its pen position, and the box
// around all of them (the pen origin at x 0, the baseline at y 0).
struct LineExtent {
  // Starting from 0 keeps the pen origin inside the box even when the first strip begins to the
  // right of it.
  int left = 0;
  int right = 0;
  int ascent = 0;
  int descent = 0;
};

// Walks the strips of a line, each run in its face, calling
// `place(strip, pen)` for each; runs without a face get an estimated width.
template <class Place>
LineExtent walkLine(FontLibrary& fonts, std::string_view line, int fontSize, int outline, Place&& place) {
  LineExtent extent;
  int pen = 0;
  auto add = [&](const GlyphStrip& strip) {
    place(strip, pen);
    // A strip 10 wide with originX 2, placed at pen 0, covers x from -2 to 8.
    extent.left = std::min(extent.left, pen - strip.originX);
    extent.right = std::max(extent.right, pen - strip.originX + strip.width);
    extent.ascent = std::max(extent.ascent, strip.ascent);
    extent.descent = std::max(extent.descent, strip.height - strip.ascent);
    pen += strip.advance;
  };
  GlyphCache& cache = fonts.glyphs();
  for (const auto& run : splitRuns(line)) {
    TTF_Font* font = fonts.face(run.script, fontSize);
    if (!font) {
      // Nothing is placed for such a run, but the pen still moves, so later runs keep their
      // distance.
      pen += static_cast<int>(estimateWidth(run.text, fontSize));
    } else if (run.script == FontScript::Devanagari) {
      add(cache.shapedRun(font, outline, run.text));
    } else {
      GlyphCache::Face& face = cache.face(font, outline);
      // The loop has no step of its own: nextCodePoint moves `i` past what it read.
      for (std::size_t i = 0; i < run.text.size();) add(face.glyph(nextCodePoint(run.text, i)));
    }
  }
  // The last advance can reach past the last strip's pixels, and that space belongs to the line's
  // width too.
  extent.right = std::max(extent.right, pen + outline);
  return extent;
}

}  // namespace

std::vector<TextRun> splitRuns(std::string_view line) {
  std::vector<TextRun> runs;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t end = i + 1;
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
    FontScript script = isDevanagariAt(line, i) ? FontScript::Devanagari : FontScript::Latin;
    // A Devanagari word, a comma, a space and a Latin word give two runs, the first ending with
    // the space. Punctuation at the very start of a line has no run to follow and goes to Latin.
    if (!runs.empty() && !isLetterLike(line, i)) script = runs.back().script;
    if (runs.empty() || runs.back().script != script) runs.push_back({script, ""});
    runs.back().text.append(line.substr(i, end - i));
    i = end;
  }
  return runs;
}

SDL_Surface* renderLine(FontLibrary& fonts, std::string_view line, int fontSize, int outline) {
  if (line.empty()) return nullptr;
  // This has to come before the walk, because `placed` holds pointers to cached strips until
  // blending is done.
  fonts.glyphs().trim();
  struct Placed {
    const GlyphStrip* strip;
    int pen;
  };
  std::vector<Placed> placed;
  const LineExtent extent = walkLine(fonts, line, fontSize, outline, [&](const GlyphStrip& strip, int pen) {
    placed.push_back({&strip, pen});
  });
  const int width = extent.right - extent.left, height = extent.ascent + extent.descent;
  // `placed` is empty when no run had a face, even though the estimated width may be positive.
  if (placed.empty() || width <= 0 || height <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out) return nullptr;
  // White everywhere, the glyphs' coverage as alpha; overlapping edges of
  // neighbouring glyphs add up as layers do. Bytes are R, G, B, A in memory.
  const std::uint32_t kClearWhite = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 0x00FFFFFFu : 0xFFFFFF00u;
  auto* pixels = static_cast<std::uint8_t*>(out->pixels);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = reinterpret_cast<std::uint32_t*>(pixels + y * out->pitch);
    std::fill(row, row + width, kClearWhite);
  }
  // Every strip lies inside the extent, so no pixel needs a bounds check.
  for (const Placed& p : placed) {
    const GlyphStrip& strip = *p.strip;
    // Subtracting extent.left brings the leftmost strip to column 0. With a line ascent of 12, a
    // strip of ascent 9 starts 3 rows down, which puts the baselines level.
    const int x0 = p.pen - strip.originX - extent.left, y0 = extent.ascent - strip.ascent;
    for (int y = strip.inkTop; y < strip.inkBottom; ++y) {
      std::uint8_t* dst = pixels + (y0 + y) * out->pitch + x0 * 4 + 3;
      const std::uint8_t* src = strip.alpha.data() + static_cast<std::size_t>(y) * strip.width;
      for (int x = 0; x < strip.width; ++x) {
        // d + s * (255 - d) / 255, rounded.
        const unsigned d = dst[4 * x], t = src[x] * (255u - d) + 128u;
        // The shifts divide by 255 without a division: d = 128 and s = 128 give t = 16384, then
        // (16384 + 64) >> 8 = 64, so 192.
        dst[4 * x] = static_cast<std::uint8_t>(d + ((t + (t >> 8)) >> 8));
      }
    }
  }
  return out;
}

namespace {

float widthWith(FontLibrary& fonts, std::string_view s, int fontSize) {
  if (s.empty()) return 0;
  const LineExtent extent = walkLine(fonts, s, fontSize, 0, [](const GlyphStrip&, int) {});
  return static_cast<float>(extent.right - extent.left);
}

std::size_t nextCharEnd(std::string_view s, std::size_t i) {
  // Moves on by at least one byte, so the splitting loop ends even on malformed UTF-8.
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Appends the lines of one paragraph (no newline inside) wrapped at maxWidth.
void wrapParagraph(FontLibrary& font, std::string_view para, int fontSize, float maxWidth,
                   std::vector<std::string>& out) {
  // An empty paragraph leaves here as one empty line, which keeps blank lines in the text.
  if (maxWidth <= 0 || widthWith(font, para, fontSize) <= maxWidth) {
    out.emplace_back(para);
    return;
  }
  std::string line;
  std::size_t i = 0;
  while (i < para.size()) {
    std::size_t wordEnd = para.find(' ', i);
    if (wordEnd == std::string_view::npos) wordEnd = para.size();
    std::string_view word = para.substr(i, wordEnd - i);
    // Consecutive spaces yield empty words, so inner spaces survive within a line, but leading
    // ones vanish once a paragraph is wrapped.
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (widthWith(font, candidate, fontSize) <= maxWidth) {
      line = std::move(candidate);
    } else {
      if (!line.empty()) out.push_back(std::move(line));
      // The string may just have been moved from; clearing gives it a known state before it is
      // used again.
      line.clear();
      // A word wider than the box is split between characters.
      std::size_t c = 0;
      while (c < word.size()) {
        std::size_t end = nextCharEnd(word, c);
        std::string piece = line + std::string(word.substr(c, end - c));
        // An empty line takes its character whatever the width, so a box narrower than one
        // character still gets one per line.
        if (!line.empty() && widthWith(font, piece, fontSize) > maxWidth) {
          out.push_back(std::move(line));
          line = std::string(word.substr(c, end - c));
        } else {
          line = std::move(piece);
        }
        c = end;
      }
    }
    // The tail of a split word stays in `line`, and the next word may join it.
    i = wordEnd + 1;
  }
  out.push_back(std::move(line));
}

}  // namespace

float measureLine(FontLibrary& fonts, std::string_view text, int fontSize) {
  fonts.glyphs().trim();
  return widthWith(fonts, text, fontSize);
}

TextLayout layoutText(FontLibrary& fonts, std::string_view text, int fontSize, float maxWidth,
                      float lineSpacing) {
  TextLayout layout;
  fonts.glyphs().trim();
  // One face is chosen for the whole text, so lines of different scripts share one line height.
  TTF_Font* font = fonts.faceFor(text, fontSize);
  FontLibrary& faces = fonts;
  layout.lineHeight = font ? static_cast<float>(TTF_FontLineSkip(font)) : 1.2f * fontSize;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    wrapParagraph(faces, para, fontSize, maxWidth, layout.lines);
    if (nl == std::string_view::npos) break;
    // After a final newline `start` equals the text's size, which is valid for substr and adds an
    // empty last line.
    start = nl + 1;
  }
  for (const auto& line : layout.lines) {
    float w = widthWith(faces, line, fontSize);
    layout.lineWidths.push_back(w);
    layout.width = std::max(layout.width, w);
  }
  auto n = static_cast<float>(layout.lines.size());
  // Three lines of height 24 with spacing 2 give 72 + 4 = 76. Empty text has one empty line but
  // height 0.
  layout.height = text.empty() ? 0 : n * layout.lineHeight + (n - 1) * lineSpacing;
  return layout;
}

}  // namespace felt
