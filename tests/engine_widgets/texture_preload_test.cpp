/*
 * Exercises the texture cache's background decoding: requests go in without waiting, and pumping
 * the cache delivers the results to callbacks. Since the decode runs on a real thread, tests that
 * wait for it go through pumpUntil instead of counting frames. Other tests ask for an image
 * synchronously, which has to give the same cached texture, and one lets a layout reader queue the
 * images its layout needs.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/layout/layout_reader.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

constexpr const char* kBackground = "login/login_img_bg.png";

// Pumps like the frame loop until `done` holds (at most 10 s of wall time:
// the decode runs on a real thread).
template <class Done>
bool pumpUntil(TextureCache& cache, Done done) {
  // A steady clock keeps the limit right even if the system time is changed during the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The condition is tested before pumping, so one that already holds returns true without
  // touching the cache.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    cache.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(TexturePreload, DecodesOffTheLoopAndHandsTheTextureOverInThePump) {
  WidgetsFixture f;
  TextureCache& cache = f.assets.textures();
  std::vector<TexturePtr> got;
  cache.addImageAsync(kBackground, [&](TexturePtr t) { got.push_back(t); });
  cache.addImageAsync(kBackground, [&](TexturePtr t) { got.push_back(t); });
  EXPECT_EQ(cache.pendingDecodes(), 1u);  // one decode for both
  // Holds however fast the decode is, because callbacks wait for a pump and none has run yet.
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(pumpUntil(cache, [&] { return got.size() == 2; }));
  ASSERT_TRUE(got[0]);
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(got[0]->width(), 1334);
  EXPECT_EQ(cache.getTextureForKey(kBackground), got[0]);
  EXPECT_EQ(cache.addImage(kBackground), got[0]);

  // Cached already: the callback still comes from the pump, not the call.
  bool again = false;
  // Compares the texture pointers, so again becomes true just when the very same cached object is
  // delivered.
  cache.addImageAsync(kBackground, [&](TexturePtr t) { again = t == got[0]; });
  EXPECT_FALSE(again);
  cache.pump();
  EXPECT_TRUE(again);
}

TEST(TexturePreload, AnImageNeededNowIsFinishedAtOnceWhateverTheDecodeReached) {
  WidgetsFixture f;
  TextureCache& cache = f.assets.textures();
  // Several queued behind each other: the last is still waiting when asked.
  const char* images[] = {kBackground, "rloading/fail_panel_bg.png", "rloading/update_bar.png",
                          "login/login_img_logoBr.png"};
  for (const char* image : images) cache.preload(image);
  for (const char* image : images) {
    // Nothing pumps the cache in this test, so addImage itself has to take over or finish the
    // queued decode. The pending count of 0 at the end shows that no request was left behind.
    TexturePtr t = cache.addImage(image);
    ASSERT_TRUE(t) << image;
    EXPECT_EQ(t->key(), image);
  }
  EXPECT_EQ(cache.pendingDecodes(), 0u);
  EXPECT_TRUE(f.log.lines.empty());
}

TEST(TexturePreload, MissingAndCorruptImagesGiveTheUsualLineAndNoTexture) {
  WidgetsFixture f;
  // Starts with the eight-byte PNG signature and goes on with text, so it passes for a PNG but
  // fails in decoding.
  f.dir.write("bad.png", "\x89PNG\r\n\x1a\n not really");
  f.files.addSearchPath(f.dir.dir());
  TextureCache& cache = f.assets.textures();
  struct Case {
    std::string path;
    std::string line;
  } cases[] = {
      {"no/such.png", "image not found: no/such.png"},
      {"bad.png", "image could not be decoded: bad.png"},
      {"", "image path is empty"},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so lines from the previous case, including its synchronous call
    // at the end, are dropped first.
    f.log.lines.clear();
    bool called = false;
    // A non-null start value, so the null expected below must have come from the callback.
    TexturePtr got = Texture::blank(1, 1, "sentinel");
    cache.addImageAsync(c.path, [&](TexturePtr t) {
      called = true;
      got = t;
    });
    ASSERT_TRUE(pumpUntil(cache, [&] { return called; })) << c.path;
    EXPECT_FALSE(got) << c.path;
    EXPECT_EQ(f.log.lines, std::vector<std::string>{c.line}) << c.path;
    // Asked after the log comparison, so a further line from this call does not upset it.
    EXPECT_FALSE(cache.addImage(c.path)) << c.path;
  }
}

TEST(TexturePreload, ALayoutsImagesArePreloadedSoBuildingItDecodesNothing) {
  WidgetsFixture f;
  TextureCache& cache = f.assets.textures();
  LayoutReader reader(f.assets);
  reader.preloadImages("rloading/update.csb");
  EXPECT_EQ(cache.pendingDecodes(), 4u);
  ASSERT_TRUE(pumpUntil(cache, [&] { return cache.pendingDecodes() == 0; }));
  EXPECT_EQ(cache.size(), 4u);
  EXPECT_TRUE(reader.createNode("rloading/update.csb"));
  // An unchanged size shows that building the layout added no image that had not been preloaded.
  EXPECT_EQ(cache.size(), 4u);
  reader.preloadImages("no/such.csb");  // a bad layout is reported when it is loaded
  EXPECT_TRUE(f.log.lines.empty());
}

// PNGs are read by libpng; any other format through the image library, opened
// at its first use.
TEST(TexturePreload, AnImageOtherThanAPngIsReadThroughTheImageLibrary) {
  WidgetsFixture f;
  TexturePtr source = Texture::blank(3, 2, "source");
  SDL_Surface* s = source->surface();
  // With four bytes per pixel, pixel 2 of the first row starts at byte 8; offset 0 from there is
  // red and offset 3 is alpha. The check at the end reads the same byte 8.
  static_cast<std::uint8_t*>(s->pixels)[4 * 2 + 0] = 200;  // pixel (2, 0), red
  static_cast<std::uint8_t*>(s->pixels)[4 * 2 + 3] = 255;
  ASSERT_EQ(SDL_SaveBMP(s, f.dir.file("dot.bmp").c_str()), 0);
  f.files.addSearchPath(f.dir.dir());
  TexturePtr t = f.assets.textures().addImage("dot.bmp");
  // The log line is picked just on failure, and the empty case is handled because a failure need
  // not have logged anything.
  ASSERT_TRUE(t) << (f.log.lines.empty() ? "" : f.log.lines[0]);
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(static_cast<const std::uint8_t*>(t->surface()->pixels)[4 * 2], 200);
}

}  // namespace
}  // namespace felt
