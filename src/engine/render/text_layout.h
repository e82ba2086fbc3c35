#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font_library.h"

struct SDL_Surface;

namespace felt {

// A text broken into lines and measured with the face that draws it.
struct TextLayout {
  std::vector<std::string> lines;
  std::vector<float> lineWidths;
  float lineHeight = 0;  // the face's line skip
  float width = 0;       // widest line
  float height = 0;      // all lines plus the spacing between them
};

// Breaks `text` at its newlines and, when `maxWidth` > 0, at word boundaries
// so no line is wider than `maxWidth` (a single word wider than that is
// broken between characters). `lineSpacing` is added between lines.
TextLayout layoutText(FontLibrary& fonts, std::string_view text, int fontSize, float maxWidth = 0,
                      float lineSpacing = 0);

// Width in pixels of one line of text drawn at `fontSize`.
float measureLine(FontLibrary& fonts, std::string_view text, int fontSize);

// Pieces of a line that one face draws. Devanagari letters go to the
// Devanagari face, everything else to the Latin one; spaces and punctuation
// stay with the run they follow, so shaping is not cut mid-word.
struct TextRun {
  FontScript script;
  std::string text;
};
std::vector<TextRun> splitRuns(std::string_view line);

// One line drawn white, each run in its face on a shared baseline, widened
// by `outline` pixels on every side when given; nullptr for an empty line or
// when no face can be opened. The caller owns the surface.
SDL_Surface* renderLine(FontLibrary& fonts, std::string_view line, int fontSize, int outline = 0);

}  // namespace felt
