/*
 * Draws text with SDL_ttf and keeps the result as alpha-only strips, so a glyph or run already
 * drawn costs a lookup. face() picks the entry for a font and outline width, its glyph() draws a
 * code point on first request, and shapedRun() does the same for a whole run keyed by its text.
 * Both draw under an OutlineScope and pass the surface to stripOf. trim() and clear() free strips
 * but leave the Face entries, so a strip reference must not be held across them while a Face
 * reference may.
 */
#include "engine/render/glyph_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

namespace felt {
namespace {

// The font library draws white coverage; only the alpha is kept.
std::unique_ptr<GlyphStrip> stripOf(SDL_Surface* surface, TTF_Font* face, int outline) {
  // Takes over `surface` and frees it on each path. A null one gives a strip with only the ascent
  // set, which then stands for "nothing to draw".
  auto strip = std::make_unique<GlyphStrip>();
  strip->ascent = TTF_FontAscent(face) + outline;
  if (!surface) return strip;
  // RGBA32 fixes the byte order in memory, so alpha is byte 3 of each pixel on either endianness.
  SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba) {
    strip->width = rgba->w;
    strip->height = rgba->h;
    strip->alpha.resize(static_cast<std::size_t>(rgba->w) * rgba->h);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    // Surface rows may be padded, strip rows are packed. With width 5 and pitch 24, pixel (2, 1)
    // is read from byte 24 + 8 + 3 = 35 and stored at alpha[7].
    for (int y = 0; y < rgba->h; ++y)
      for (int x = 0; x < rgba->w; ++x)
        strip->alpha[static_cast<std::size_t>(y) * rgba->w + x] = pixels[y * rgba->pitch + x * 4 + 3];
    // Starting at the height lets the first inked row lower it. Ink in rows 3 to 7 gives the
    // half-open range 3..8; a strip without ink ends with inkTop at the height and inkBottom 0, an
    // empty range.
    strip->inkTop = strip->height;
    for (int y = 0; y < strip->height; ++y) {
      const auto row = strip->alpha.begin() + static_cast<std::ptrdiff_t>(y) * strip->width;
      if (std::any_of(row, row + strip->width, [](std::uint8_t a) { return a != 0; })) {
        strip->inkTop = std::min(strip->inkTop, y);
        strip->inkBottom = y + 1;
      }
    }
    // Without a conversion both pointers are the same surface, which must be freed once.
    if (rgba != surface) SDL_FreeSurface(rgba);
  }
  SDL_FreeSurface(surface);
  return strip;
}

// The outline is a setting of the face (and changing it empties the font
// library's own glyph cache), so it is set only around a drawing.
class OutlineScope {
 public:
  OutlineScope(TTF_Font* face, int outline) : face_(face) {
    if (outline != 0) TTF_SetFontOutline(face_, outline);
    set_ = outline != 0;
  }
  // Resets to 0 rather than to an earlier value, so faces are expected to carry no outline outside
  // a scope.
  ~OutlineScope() {
    if (set_) TTF_SetFontOutline(face_, 0);
  }
  OutlineScope(const OutlineScope&) = delete;
  OutlineScope& operator=(const OutlineScope&) = delete;

 private:
  TTF_Font* face_;
  bool set_;
};

// The pen column makes room for both overhang and outline: a minx of -3 with outline 2 puts it 5
// columns in, a minx of 1 with the same outline 2 columns in.
std::unique_ptr<GlyphStrip> drawGlyph(TTF_Font* face, int outline, char32_t c) {
  OutlineScope scope(face, outline);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(face, c, &minx, &maxx, &miny, &maxy, &advance) != 0)
    return stripOf(nullptr, face, 0);
  auto strip = stripOf(TTF_RenderGlyph32_Blended(face, c, SDL_Color{255, 255, 255, 255}), face, outline);
  // The font library starts a glyph that reaches left of its pen that far in.
  strip->originX = std::max(0, -minx) + outline;
  strip->advance = advance;
  return strip;
}

}  // namespace

// `i` must be below s.size(), since the first byte is read unchecked. The lead byte's high bits
// give the length: E2 82 AC has length 3, keeps 2 from the lead byte, then becomes 0x82 and
// finally 0x20AC, with `i` moved by 3.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const std::size_t length = b0 < 0x80           ? 1
                             : (b0 >> 5) == 0x6  ? 2
                             : (b0 >> 4) == 0xE  ? 3
                             : (b0 >> 3) == 0x1E ? 4
                                                 : 0;
  if (length == 1) return s[i++] & 0x7F;
  // A stray continuation byte has length 0, and a sequence cut off by the end fails the size test.
  // Moving one byte lets the bytes after it be decoded on their own.
  if (length == 0 || i + length > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t c = b0 & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += length;
  return c;
}

// The slots hold pointers, so a strip stays in place when others_ rehashes. A glyph that cannot be
// drawn is kept as an empty strip and not tried again.
const GlyphStrip& GlyphCache::Face::glyph(char32_t c) {
  std::unique_ptr<GlyphStrip>* slot;
  if (c < ascii_.size()) {
    slot = &ascii_[c];
  } else {
    slot = &others_[c];
  }
  if (!*slot) *slot = drawGlyph(face_, outline_, c);
  return **slot;
}

GlyphCache::Face& GlyphCache::face(TTF_Font* face, int outline) {
  const std::pair key{face, outline};
  // last_ can be kept because map entries do not move and faces_ is not erased from.
  if (last_ && lastKey_ == key) return *last_;
  last_ = &faces_.try_emplace(key, face, outline).first->second;
  lastKey_ = key;
  return *last_;
}

// Each set is emptied whole, as no order of use is recorded. Exactly 512 shaped runs are still
// kept; the next one makes the following trim drop them all.
void GlyphCache::trim() {
  if (shaped_.size() > kMaxShapedRuns) shaped_.clear();
  for (auto& [key, face] : faces_)
    if (face.others_.size() > kMaxGlyphsPerFace) face.others_.clear();
}

GlyphCache::Dropped GlyphCache::clear() {
  Dropped dropped;
  auto count = [&dropped](const std::unique_ptr<GlyphStrip>& strip) {
    if (!strip) return;
    ++dropped.strips;
    dropped.bytes += strip->alpha.size();
  };
  for (auto& [key, face] : faces_) {
    for (auto& strip : face.ascii_) {
      count(strip);
      strip.reset();
    }
    for (auto& [c, strip] : face.others_) count(strip);
    face.others_.clear();
  }
  for (auto& [key, strip] : shaped_) count(strip);
  shaped_.clear();
  return dropped;
}

const GlyphStrip& GlyphCache::shapedRun(TTF_Font* face, int outline, std::string_view text) {
  // The key's own copy of the text also supplies the terminating NUL that the C call below needs,
  // which a string_view does not promise.
  ShapedKey key{face, outline, std::string(text)};
  if (auto it = shaped_.find(key); it != shaped_.end()) return *it->second;
  std::unique_ptr<GlyphStrip> strip;
  {
    OutlineScope scope(face, outline);
    strip =
        stripOf(TTF_RenderUTF8_Blended(face, key.text.c_str(), SDL_Color{255, 255, 255, 255}), face, outline);
  }
  // A shaped run is drawn from its left edge; the outline widens it on both sides.
  strip->originX = outline;
  // A strip 40 columns wide with outline 2 advances by 36. The max keeps an empty strip at 0
  // instead of a negative advance.
  strip->advance = std::max(0, strip->width - 2 * outline);
  return *shaped_.emplace(std::move(key), std::move(strip)).first->second;
}

}  // namespace felt
