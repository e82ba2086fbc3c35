#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font_library.h"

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

}  // namespace felt
