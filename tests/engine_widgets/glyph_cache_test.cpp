/*
 * Compares text lines assembled from cached glyphs with the same lines drawn directly by SDL_ttf.
 * Lines are reduced to their size, total alpha and horizontal centre, so small differences in
 * glyph placement are tolerated while missing or drifting glyphs are not. Further tests cover
 * outlines, Devanagari runs and malformed UTF-8.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/text_layout.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

// Coverage of a drawn line: total ink and its horizontal centre.
struct Ink {
  int width = 0, height = 0;
  double total = 0, centreX = 0;
};

// Takes ownership of the surface and frees it, so callers can pass a fresh render straight in. A
// null surface gives an Ink of zeros.
Ink inkOf(SDL_Surface* surface) {
  Ink ink;
  if (!surface) return ink;
  // Converting to RGBA32 fixes the byte order in memory, so alpha is the fourth byte of each pixel
  // whatever format the line was drawn in.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  ink.width = rgba->w;
  ink.height = rgba->h;
  double weighted = 0;
  for (int y = 0; y < rgba->h; ++y) {
    for (int x = 0; x < rgba->w; ++x) {
      // Rows are stepped by pitch because a surface row may be padded beyond width times four.
      const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      ink.total += p[3];
      weighted += p[3] * x;
    }
  }
  // The centre is the mean x weighted by alpha: two opaque pixels at x = 2 and x = 6 give 2040 /
  // 510 = 4. A blank line has no ink to divide by and reports 0.
  ink.centreX = ink.total > 0 ? weighted / ink.total : 0;
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(surface);
  return ink;
}

TEST(GlyphCache, LinesLaidFromKeptGlyphsLookLikeTheFontLibrarysOwnDrawing) {
  WidgetsFixture f;
  TTF_Font* face = f.assets.fonts().face(FontScript::Latin, 24);
  ASSERT_TRUE(face);
  for (const char* text : {"Felt 42", "Welcome to Felt Game", "jaguar fjord, quay", "AVATAR Wj."}) {
    // Twice: the second line is laid entirely from kept glyphs.
    inkOf(renderLine(f.assets.fonts(), text, 24));
    const Ink ours = inkOf(renderLine(f.assets.fonts(), text, 24));
    const Ink library = inkOf(TTF_RenderUTF8_Blended(face, text, SDL_Color{255, 255, 255, 255}));
    // Width, ink and centre have tolerances, but the height must match exactly. Total ink shows
    // lost or doubled glyphs, and the centre shows drift along the line.
    EXPECT_NEAR(ours.width, library.width, 3) << text;
    EXPECT_EQ(ours.height, library.height) << text;
    EXPECT_NEAR(ours.total, library.total, 0.05 * library.total) << text;
    EXPECT_NEAR(ours.centreX, library.centreX, 1.5) << text;
    EXPECT_NEAR(measureLine(f.assets.fonts(), text, 24), library.width, 3) << text;
  }
}

TEST(GlyphCache, AnOutlinedLineIsTheOutlineWiderOnEverySide) {
  WidgetsFixture f;
  const Ink plain = inkOf(renderLine(f.assets.fonts(), "Rummy 21", 24));
  const Ink outlined = inkOf(renderLine(f.assets.fonts(), "Rummy 21", 24, 2));
  // An outline of 2 adds 2 pixels on each side, so both dimensions grow by 4 and the centre of the
  // ink moves right by 2.
  EXPECT_EQ(outlined.width, plain.width + 4);
  EXPECT_EQ(outlined.height, plain.height + 4);
  EXPECT_GT(outlined.total, 1.5 * plain.total);
  EXPECT_NEAR(outlined.centreX, plain.centreX + 2, 1.5);
}

TEST(GlyphCache, DevanagariRunsAreShapedWholeByTheFontLibrary) {
  WidgetsFixture f;
  const std::string namaste = "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87";
  TTF_Font* face = f.assets.fonts().face(FontScript::Devanagari, 30);
  ASSERT_TRUE(face);
  int w = 0, h = 0;
  // Devanagari letters join and change shape, so the expected width is that of the whole string
  // and not a sum over characters.
  ASSERT_EQ(TTF_SizeUTF8(face, namaste.c_str(), &w, &h), 0);
  EXPECT_FLOAT_EQ(measureLine(f.assets.fonts(), namaste, 30), static_cast<float>(w));
  const Ink ink = inkOf(renderLine(f.assets.fonts(), namaste, 30));
  EXPECT_EQ(ink.width, w);
  EXPECT_GT(ink.total, 0);
}

TEST(GlyphCache, MalformedTextIsDrawnWithReplacementsAndNeverReadPastItsEnd) {
  WidgetsFixture f;
  // The samples hold bytes that never occur in UTF-8, sequences cut off after their lead byte or
  // before their last byte, and a stray continuation byte. Trusting a lead byte's length would
  // read beyond the end of the cut ones.
  for (std::string text : {std::string("ab\xff\xfe"), std::string("cut \xe0\xa4"), std::string("\xc3"),
                           std::string("\xf0\x9f\x98"), std::string("x\x80y")}) {
    EXPECT_GT(measureLine(f.assets.fonts(), text, 20), 0) << text;
    SDL_Surface* line = renderLine(f.assets.fonts(), text, 20);
    EXPECT_TRUE(line) << text;
    SDL_FreeSurface(line);
  }
}

}  // namespace
}  // namespace felt
