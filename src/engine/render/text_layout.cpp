#include "engine/render/text_layout.h"

#include <SDL.h>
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

bool isDevanagariAt(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0xE0 &&
         (static_cast<unsigned char>(s[i + 1]) == 0xA4 || static_cast<unsigned char>(s[i + 1]) == 0xA5);
}

bool isLetterLike(std::string_view s, std::size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  return c >= 0x80 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

float runWidth(TTF_Font* font, const std::string& text, int fontSize) {
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return estimateWidth(text, fontSize);
  return static_cast<float>(w);
}

}  // namespace

std::vector<TextRun> splitRuns(std::string_view line) {
  std::vector<TextRun> runs;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t end = i + 1;
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
    FontScript script = isDevanagariAt(line, i) ? FontScript::Devanagari : FontScript::Latin;
    if (!runs.empty() && !isLetterLike(line, i)) script = runs.back().script;
    if (runs.empty() || runs.back().script != script) runs.push_back({script, ""});
    runs.back().text.append(line.substr(i, end - i));
    i = end;
  }
  return runs;
}

SDL_Surface* renderLine(FontLibrary& fonts, std::string_view line, int fontSize, int outline) {
  std::vector<SDL_Surface*> parts;
  std::vector<int> ascents;
  int width = 0, ascent = 0, descent = 0;
  const SDL_Color white{255, 255, 255, 255};
  for (const auto& run : splitRuns(line)) {
    TTF_Font* font = fonts.face(run.script, fontSize);
    if (!font) continue;
    TTF_SetFontOutline(font, outline);
    SDL_Surface* part = TTF_RenderUTF8_Blended(font, run.text.c_str(), white);
    TTF_SetFontOutline(font, 0);
    if (!part) continue;
    parts.push_back(part);
    ascents.push_back(TTF_FontAscent(font) + outline);
    width += part->w - 2 * outline;
    ascent = std::max(ascent, ascents.back());
    descent = std::max(descent, part->h - ascents.back());
  }
  if (parts.empty()) return nullptr;
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, width + 2 * outline, ascent + descent, 32, SDL_PIXELFORMAT_RGBA32);
  int x = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (out) {
      SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_BLEND);
      SDL_Rect at{x, ascent - ascents[i], parts[i]->w, parts[i]->h};
      SDL_BlitSurface(parts[i], nullptr, out, &at);
    }
    x += parts[i]->w - 2 * outline;
    SDL_FreeSurface(parts[i]);
  }
  return out;
}

namespace {

float widthWith(FontLibrary& fonts, std::string_view s, int fontSize) {
  if (s.empty()) return 0;
  float w = 0;
  for (const auto& run : splitRuns(s)) w += runWidth(fonts.face(run.script, fontSize), run.text, fontSize);
  return w;
}

std::size_t nextCharEnd(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Appends the lines of one paragraph (no newline inside) wrapped at maxWidth.
void wrapParagraph(FontLibrary& font, std::string_view para, int fontSize, float maxWidth,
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
  return widthWith(fonts, text, fontSize);
}

TextLayout layoutText(FontLibrary& fonts, std::string_view text, int fontSize, float maxWidth,
                      float lineSpacing) {
  TextLayout layout;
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
    start = nl + 1;
  }
  for (const auto& line : layout.lines) {
    float w = widthWith(faces, line, fontSize);
    layout.lineWidths.push_back(w);
    layout.width = std::max(layout.width, w);
  }
  auto n = static_cast<float>(layout.lines.size());
  layout.height = text.empty() ? 0 : n * layout.lineHeight + (n - 1) * lineSpacing;
  return layout;
}

}  // namespace felt
