/*
 * Renders small scenes in memory or to a PNG and reads single pixels back to check layers,
 * sprites, clipping, mirroring, nine-slice stretching and render textures; a last test covers
 * refused sprite sheets. Scene points map one to one to pixels here, and both pixel readers count
 * y from the bottom, so the coordinates given to setPosition can be used directly when reading.
 * The sampled points are chosen from the position and size of what was drawn.
 */
#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/widgets/clipping_node.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/render_texture.h"
#include "engine/widgets/scale9_sprite.h"
#include "engine/widgets/sprite.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

// Reads a pixel of a PNG on disk, with y counted from the bottom like scene points.
struct Png {
  // Owned by this struct, and null when the file could not be loaded, so tests that read pixels
  // assert it or the save before calling at().
  SDL_Surface* s;
  explicit Png(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    // Conversion to RGBA32 puts the bytes in the order r, g, b, a whatever format the file had,
    // which at() depends on.
    s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    // SDL_FreeSurface accepts null, so a failed load needs no branch here or in the destructor.
    SDL_FreeSurface(loaded);
  }
  ~Png() { SDL_FreeSurface(s); }
  Color4B at(int x, int y) const {
    // Surface rows run from the top: in an image 750 high, y 0 reads row 749. Rows are stepped by
    // pitch, since they may be padded. There is no bounds check, so x and y must lie inside the
    // image.
    auto* p = static_cast<const std::uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

// Does for a texture in memory what Png::at does for a file, and likewise expects four bytes per
// pixel in r, g, b, a order.
Color4B at(const Texture& t, int x, int y) {
  auto* p = static_cast<const std::uint8_t*>(t.surface()->pixels) +
            (t.height() - 1 - y) * t.surface()->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(Renderer, ScreenshotShowsColourLayerSpriteAndFadedSprite) {
  WidgetsFixture f;
  // Added first so that it lies beneath the sprites and the label; its colour is what shows
  // wherever they draw nothing.
  f.scene->addChild(LayerColor::create({200, 0, 0, 255}, 1334, 750));
  auto green = Sprite::create(f.assets, "rcommon/newPopup/ui_button_no.png");  // 220 x 80
  ASSERT_TRUE(green);
  green->setPosition(400, 300);
  f.scene->addChild(green);
  auto faded = Sprite::create(f.assets, "rcommon/newPopup/ui_button_no.png");
  faded->setPosition(900, 300);
  faded->setOpacity(0);
  f.scene->addChild(faded);
  auto label = Label::create(f.assets, "FELT", 60);
  label->setPosition(667, 600);
  f.scene->addChild(label);

  std::string path = f.dir.file("frame.png");
  Renderer renderer;
  ASSERT_TRUE(renderer.saveScreenshot(*f.scene, {1334, 750}, path, f.log));
  Png png(path);
  ASSERT_TRUE(png.s);
  EXPECT_EQ(png.s->w, 1334);
  EXPECT_EQ(png.s->h, 750);
  EXPECT_EQ(png.at(50, 50), Color4B(200, 0, 0, 255));
  Color4B mid = png.at(400, 300);
  // The button's exact shade is left open. It is enough that green dominates where the red layer
  // would otherwise show.
  EXPECT_GT(mid.g, 150);
  EXPECT_LT(mid.r, 120);
  EXPECT_EQ(png.at(900, 300), Color4B(200, 0, 0, 255)) << "a fully faded sprite draws nothing";
  // White glyph pixels somewhere in the label's box.
  int white = 0;
  // The layer beneath has green 0, so a green value above 200 inside this box comes from a glyph.
  // Counting over the whole box avoids depending on the shape of the letters.
  Rect box = label->getBoundingBox();
  for (int x = static_cast<int>(box.getMinX()); x < box.getMaxX(); ++x)
    for (int y = static_cast<int>(box.getMinY()); y < box.getMaxY(); ++y)
      if (png.at(x, y).g > 200) ++white;
  EXPECT_GT(white, 100);
}

TEST(Renderer, ClippingNodeShowsChildrenOnlyInsideItsStencil) {
  WidgetsFixture f;
  auto stencil = LayerColor::create({255, 255, 255, 255}, 50, 50);
  auto clip = ClippingNode::create(stencil);
  clip->setPosition(100, 100);
  clip->addChild(LayerColor::create({0, 0, 255, 255}, 200, 200));
  f.scene->addChild(clip);
  Renderer renderer;
  TexturePtr frame = renderer.renderToTexture(*f.scene, 400, 400);
  // The stencil moves with the node and opens 100 to 150 on both axes, while the blue child
  // reaches 300. So (120, 120) shows the child, and (200, 200), though covered by it, stays
  // background.
  EXPECT_EQ(at(*frame, 120, 120), Color4B(0, 0, 255, 255));
  EXPECT_EQ(at(*frame, 200, 200), Color4B(0, 0, 0, 255));
}

TEST(Renderer, NegativeScaleMirrorsTheImage) {
  WidgetsFixture f;
  // Left half red, right half blue.
  auto tex = Texture::blank(2, 1, "two");
  // The pixels are written straight into the surface. With a single row of two pixels, the eight
  // bytes are contiguous and pitch plays no part.
  auto* p = static_cast<std::uint8_t*>(tex->surface()->pixels);
  const std::uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  std::copy(px, px + 8, p);
  auto sprite = Sprite::createWithTexture(tex);
  sprite->setScale(-50, 50);
  sprite->setPosition(100, 100);
  f.scene->addChild(sprite);
  Renderer renderer;
  TexturePtr frame = renderer.renderToTexture(*f.scene, 200, 200);
  // Scaled by 50, the two-pixel image spans x 50 to 150. Unmirrored, x 80 would be red; the
  // negative scale swaps the halves.
  EXPECT_EQ(at(*frame, 80, 100), Color4B(0, 0, 255, 255));
  EXPECT_EQ(at(*frame, 120, 100), Color4B(255, 0, 0, 255));
}

TEST(Renderer, NineSliceKeepsCornersAndStretchesTheCentre) {
  WidgetsFixture f;
  auto bg = Scale9Sprite::create(f.assets, "login/common_img_ts1.png", {22, 22, 24, 24});
  ASSERT_TRUE(bg);
  // Centred on (250, 100), this covers x 50 to 450 and y 70 to 130, so the pixel (51, 71) sampled
  // below is just inside the bottom left corner.
  bg->setPreferredSize({400, 60});
  bg->setPosition(250, 100);
  f.scene->addChild(bg);
  Renderer renderer;
  // On a white background a transparent corner reads as white, clearly apart from the dark fill.
  TexturePtr frame = renderer.renderToTexture(*f.scene, 500, 200, {255, 255, 255, 255});
  // The rounded corner stays transparent at the very corner, the centre is dark.
  EXPECT_EQ(at(*frame, 51, 71), Color4B(255, 255, 255, 255));
  EXPECT_LT(at(*frame, 250, 100).r, 100);
  EXPECT_LT(at(*frame, 440, 100).r, 100);
}

TEST(RenderTexture, MaskBlendKeepsPixelsOnlyWhereTheMaskIsOpaque) {
  WidgetsFixture f;
  ASSERT_TRUE(f.assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist"));
  auto rt = RenderTexture::create(96, 96);
  auto content = LayerColor::create({0, 200, 0, 255}, 96, 96);
  auto mask = Sprite::createWithSpriteFrameName(f.assets, "circle_icon_mask.png");
  ASSERT_TRUE(mask);
  mask->setPosition(48, 48);
  // These factors drop the mask's own colour and multiply what is already there by the mask's
  // alpha. Where the mask is opaque, green 200 and alpha 255 survive; where it is transparent,
  // both become 0.
  mask->setBlendFunc({BlendFactor::Zero, BlendFactor::SrcAlpha});
  // The content has to be drawn before the mask, because the mask's blend works on pixels already
  // in the target.
  rt->drawNode(*content);
  rt->drawNode(*mask);
  EXPECT_EQ(at(*rt->getTexture(), 48, 48).a, 255);
  EXPECT_EQ(at(*rt->getTexture(), 48, 48).g, 200);
  EXPECT_EQ(at(*rt->getTexture(), 1, 1).a, 0);
}

TEST(RenderTexture, StoresItsImageUprightSoSpritesOnItNeedNoFlip) {
  WidgetsFixture f;
  auto rt = RenderTexture::create(20, 20);
  auto bottom = LayerColor::create({255, 0, 0, 255}, 20, 10);  // red lower half
  rt->drawNode(*bottom);
  auto sprite = Sprite::createWithTexture(rt->getTexture());
  sprite->setPosition(10, 10);
  f.scene->addChild(sprite);
  Renderer renderer;
  TexturePtr frame = renderer.renderToTexture(*f.scene, 20, 20);
  // The red half must stay at the bottom both on screen and in the saved file; a flip at either
  // stage would move it to y 17. The undrawn half is transparent, so it shows the scene's black in
  // the frame and alpha 0 in the PNG.
  EXPECT_EQ(at(*frame, 10, 3), Color4B(255, 0, 0, 255));
  EXPECT_EQ(at(*frame, 10, 17), Color4B(0, 0, 0, 255));
  std::string path = f.dir.file("rt.png");
  ASSERT_TRUE(rt->saveToFile(path));
  Png png(path);
  EXPECT_EQ(png.at(10, 3), Color4B(255, 0, 0, 255));
  EXPECT_EQ(png.at(10, 17).a, 0);
}

TEST(SpriteFrameCache, BadSheetsAreRefusedWithOneLine) {
  struct Case {
    std::string sheet;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"", "sprite sheet not found: s.plist"},
      {"<plist/>", "sprite sheet is malformed: s.plist"},
      {R"({"texture": "missing.png", "frames": {}})", "sprite sheet texture missing: s.plist"},
      {R"({"texture": "icon_mask.png", "frames": {"a": {"x": 0, "y": 0, "w": 999, "h": 9}}})",
       "sprite sheet frame lies outside its texture: s.plist a"},
  };
  for (const auto& c : cases) {
    WidgetsFixture f;
    f.files.addSearchPath(f.dir.dir(), true);
    // Makes icon_mask.png resolvable, so the frame case gets past the texture lookup and fails on
    // its width of 999 alone.
    f.files.addSearchPath(test::shippedResources() + "images/ui/icon/");
    if (!c.sheet.empty()) f.dir.write("s.plist", c.sheet);
    EXPECT_FALSE(f.assets.spriteFrames().addSpriteFramesWithFile("s.plist"));
    ASSERT_FALSE(f.log.lines.empty());
    // Just the last line is compared, so lines logged earlier in the same load do not fail the
    // case.
    EXPECT_EQ(f.log.lines.back(), c.line);
  }
}

}  // namespace
}  // namespace felt
