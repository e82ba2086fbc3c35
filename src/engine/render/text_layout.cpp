#include "engine/render/text_layout.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace felt {
namespace {

std::size_t codePoints(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Without any face (fonts missing) texts still get a plausible size so
// layouts keep their shape; the font library has logged the problem.
float estimateWidth(std::string_view s, int fontSize) {
  return 0.6f * fontSize * codePoints(s);
}

float widthWith(TTF_Font* font, std::string_view s, int fontSize) {
  if (s.empty()) return 0;
  if (!font) return estimateWidth(s, fontSize);
  std::string text(s);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return estimateWidth(s, fontSize);
  return static_cast<float>(w);
}

std::size_t nextCharEnd(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Appends the lines of one paragraph (no newline inside) wrapped at maxWidth.
void wrapParagraph(TTF_Font* font, std::string_view para, int fontSize, float maxWidth,
                   std::vector<std::string>& out) {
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
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (widthWith(font, candidate, fontSize) <= maxWidth) {
      line = std::move(candidate);
    } else {
      if (!line.empty()) out.push_back(std::move(line));
      line.clear();
      // A word wider than the box is split between characters.
      std::size_t c = 0;
      while (c < word.size()) {
        std::size_t end = nextCharEnd(word, c);
        std::string piece = line + std::string(word.substr(c, end - c));
        if (!line.empty() && widthWith(font, piece, fontSize) > maxWidth) {
          out.push_back(std::move(line));
          line = std::string(word.substr(c, end - c));
        } else {
          line = std::move(piece);
        }
        c = end;
      }
    }
    i = wordEnd + 1;
  }
  out.push_back(std::move(line));
}

}  // namespace

float measureLine(FontLibrary& fonts, std::string_view text, int fontSize) {
  return widthWith(fonts.faceFor(text, fontSize), text, fontSize);
}

TextLayout layoutText(FontLibrary& fonts, std::string_view text, int fontSize, float maxWidth,
                      float lineSpacing) {
  TextLayout layout;
  TTF_Font* font = fonts.faceFor(text, fontSize);
  layout.lineHeight = font ? static_cast<float>(TTF_FontLineSkip(font)) : 1.2f * fontSize;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    wrapParagraph(font, para, fontSize, maxWidth, layout.lines);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  for (const auto& line : layout.lines) {
    float w = widthWith(font, line, fontSize);
    layout.lineWidths.push_back(w);
    layout.width = std::max(layout.width, w);
  }
  auto n = static_cast<float>(layout.lines.size());
  layout.height = text.empty() ? 0 : n * layout.lineHeight + (n - 1) * lineSpacing;
  return layout;
}

}  // namespace felt
