#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/render_texture.h"
#include "engine/widgets/scale9_sprite.h"
#include "engine/widgets/sprite.h"
#include "pixel_probe.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::pixelAt;
using test::WidgetsFixture;

// The machines this runs on have Mesa's software GL (felt.sh installs it),
// so the pixel tests of this suite go through the GPU path.
TEST(GpuRenderer, DrawsOnTheGpuWhereAContextOpens) {
  // An explicit request for software rendering skips the test, since the renderer would then not
  // be expected to use the GPU.
  if (const char* choice = std::getenv("FELT_RENDERER"); choice && std::string(choice) == "software")
    GTEST_SKIP() << "software rendering was asked for";
  Renderer renderer;
  EXPECT_TRUE(renderer.usesGpu());
}

// One scene of every kind of drawing: colour layers with alpha, sprites
// scaled, rotated and flipped, a nine-slice, a label, a circle-masked head
// and an inverted rectangle clip.
void buildMixedScene(WidgetsFixture& f) {
  // This opaque layer fills the 400 by 300 frame, so the translucent shapes above it blend over a
  // known colour in both renderers.
  f.scene->addChild(LayerColor::create({30, 80, 60, 255}, 400, 300));
  auto veil = LayerColor::create({200, 200, 255, 90}, 150, 120);
  veil->setPosition(20, 150);
  f.scene->addChild(veil);
  auto button = Sprite::create(f.assets, "rcommon/newPopup/ui_button_no.png");
  button->setPosition(120, 60);
  // The negative vertical scale flips the sprite, which combines flipping, uneven scaling and
  // rotation in one node.
  button->setScale(0.7f, -0.5f);
  button->setRotation(15);
  f.scene->addChild(button);
  auto panel = Scale9Sprite::create(f.assets, "login/common_img_ts1.png", {22, 22, 24, 24});
  panel->setPreferredSize({160, 70});
  panel->setPosition(300, 230);
  panel->setOpacity(180);
  f.scene->addChild(panel);
  auto label = Label::create(f.assets, "Felt 42", 28);
  label->setPosition(300, 60);
  label->setTextColor({255, 220, 40, 255});
  f.scene->addChild(label);
  f.assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist");
  auto head = ClippingNode::create(Sprite::createWithSpriteFrameName(f.assets, "circle_icon_mask.png"));
  head->setAlphaThreshold(0);
  head->setPosition(200, 150);
  // The layer starts at the centre of the mask and extends 60 points, past the radius of 48, so
  // one quarter of the disc is filled and its curved edge shows.
  head->addChild(LayerColor::create({250, 120, 20, 255}, 60, 60));
  f.scene->addChild(head);
  auto hole = LayerColor::create({0, 0, 0, 255}, 40, 40);
  auto inverted = ClippingNode::create(hole);
  inverted->setInverted(true);
  inverted->setPosition(330, 130);
  auto ring = LayerColor::create({255, 255, 255, 255}, 80, 80);
  // The 80-point layer starts 20 points before the 40-point hole, so the inverted clip leaves a
  // frame 20 points wide around it.
  ring->setPosition(-20, -20);
  inverted->addChild(ring);
  f.scene->addChild(inverted);
}

TEST(GpuRenderer, AgreesWithTheSoftwareCanvasPixelForPixel) {
  WidgetsFixture f;
  buildMixedScene(f);
  Renderer renderer;
  // Without this the test would compare software rendering with itself and prove nothing.
  if (!renderer.usesGpu()) GTEST_SKIP() << "no GL context";
  TexturePtr gpu = renderer.renderToTexture(*f.scene, 400, 300);
  TexturePtr cpu = Texture::blank(400, 300, "cpu");
  // The canvas draws onto the surface of the blank texture, so the result can be read with the
  // same pixel probe as the GPU frame.
  SoftwareCanvas canvas(cpu->surface());
  canvas.clear({0, 0, 0, 255});
  SoftwareRenderer().drawTree(canvas, *f.scene);
  // Blends round a unit or two apart (float against the canvas's integer
  // steps, so every half-transparent pixel may); edges of rotated shapes may
  // pick the neighbouring texel. Nothing else may differ.
  int far = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const Color4B a = pixelAt(*gpu, x, y), b = pixelAt(*cpu, x, y);
      // Takes the largest difference over the four channels, so an error in one cannot be averaged
      // away: differences of 1, 0, 3 and 0 give 3 and count as far.
      const int d =
          std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      if (d > 2) ++far;
    }
  }
  // The limit is 600 of 120000 pixels, half a percent, which leaves room for edge texels but not
  // for a misplaced shape.
  EXPECT_LT(far, 400 * 300 / 200) << "pixels more than two units apart";
}

TEST(GpuRenderer, TexturesAreUploadedOnceAndAgainOnlyWhenTheyChange) {
  WidgetsFixture f;
  GlDevice* device = GlDevice::shared();
  if (!device) GTEST_SKIP() << "no GL context";
  TexturePtr image = test::solidTexture(8, 8, {255, 0, 0, 255});
  auto a = Sprite::createWithTexture(image);
  auto b = Sprite::createWithTexture(image);
  a->setPosition(10, 10);
  b->setPosition(30, 10);
  f.scene->addChild(a);
  f.scene->addChild(b);
  Renderer renderer;
  // The device is shared and its counter keeps running, so the test compares against this starting
  // value instead of expecting absolute numbers.
  const std::uint64_t before = device->uploads();
  for (int frame = 0; frame < 3; ++frame) renderer.renderToTexture(*f.scene, 40, 20);
  // Three frames with two sprites each must cost a single upload, because both sprites use the
  // same texture.
  EXPECT_EQ(device->uploads() - before, 1u);
  EXPECT_EQ(renderer.lastDrawCalls(), 1) << "two sprites of one texture are one draw call";

  // Writing to the surface directly does not tell the renderer anything; markChanged is what makes
  // the next frame upload the pixels again.
  SDL_FillRect(image->surface(), nullptr, SDL_MapRGBA(image->surface()->format, 0, 0, 255, 255));
  image->markChanged();
  TexturePtr frame = renderer.renderToTexture(*f.scene, 40, 20);
  EXPECT_EQ(device->uploads() - before, 2u);
  EXPECT_EQ(pixelAt(*frame, 10, 10), Color4B(0, 0, 255, 255));
}

TEST(GpuRenderer, ImagesAndLabelsOfAScreenShareAtlasPagesAndOneDrawCall) {
  WidgetsFixture f;
  Renderer renderer;
  if (!renderer.usesGpu()) GTEST_SKIP() << "no GL context";
  f.scene->addChild(LayerColor::create({20, 60, 40, 255}, 400, 300));
  // Images and labels alternate, so if they lived on different textures the draw order would force
  // a new call at nearly every node. Ten images repeat three times, while the thirty label texts
  // all differ.
  for (int i = 0; i < 30; ++i) {
    auto key = Sprite::create(f.assets, "rcommon/rkeyboard/key_" + std::to_string(i % 10) + ".png");
    key->setPosition(20.0f + i * 12, 40);
    f.scene->addChild(key);
    auto label = Label::create(f.assets, "Player " + std::to_string(i), 16);
    label->setPosition(20.0f + i * 12, 200);
    f.scene->addChild(label);
  }
  TexturePtr frame = renderer.renderToTexture(*f.scene, 400, 300);
  EXPECT_EQ(renderer.lastDrawCalls(), 1);
  // Relabelling for many frames leaves dead lines behind, which the atlas
  // compacts away; the screen stays right.
  auto gold = Label::create(f.assets, "0", 60);
  gold->setPosition(200, 250);
  f.scene->addChild(gold);
  for (int i = 0; i < 120; ++i) {
    // Multiplying by 7919 gives a different text on every pass, so each frame needs a new line in
    // the atlas. The largest value, 119 * 7919 = 942361, fits an int easily.
    gold->setString(std::to_string(i * 7919) + " gold coins of the realm");
    frame = renderer.renderToTexture(*f.scene, 400, 300);
  }
  int bright = 0;
  for (int x = 0; x < 400; ++x)
    for (int y = 230; y < 270; ++y) bright += pixelAt(*frame, x, y).r > 200;
  EXPECT_GT(bright, 50);
  EXPECT_LE(renderer.lastDrawCalls(), 2) << "one call per atlas page in use";
}

TEST(GpuRenderer, ARenderTextureDrawnTwiceKeepsBothDrawings) {
  WidgetsFixture f;
  auto rt = RenderTexture::create(20, 20);
  auto left = LayerColor::create({255, 0, 0, 255}, 10, 20);
  auto right = LayerColor::create({0, 255, 0, 255}, 10, 20);
  right->setPosition(10, 0);
  rt->drawNode(*left);
  // The second drawing must add to the texture without clearing it: the left half stays red while
  // the right half turns green.
  rt->drawNode(*right);
  EXPECT_EQ(pixelAt(*rt->getTexture(), 5, 10), Color4B(255, 0, 0, 255));
  EXPECT_EQ(pixelAt(*rt->getTexture(), 15, 10), Color4B(0, 255, 0, 255));
  // Shown by a sprite, the drawn texture needs no second upload to be right.
  auto sprite = Sprite::createWithTexture(rt->getTexture());
  // A 20-point sprite centred at (10, 10) covers the frame exactly, so frame pixels correspond to
  // texture pixels.
  sprite->setPosition(10, 10);
  f.scene->addChild(sprite);
  Renderer renderer;
  TexturePtr frame = renderer.renderToTexture(*f.scene, 20, 20);
  EXPECT_EQ(pixelAt(*frame, 15, 10), Color4B(0, 255, 0, 255));
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// Labels of a screen spread over several atlas pages, half of them gone:
// the others stay where they are (nothing uploaded again frame after frame),
// and pages whose images all died are freed.
TEST(GpuAtlas, ImagesStayPutAndPagesLeftEmptyAreFreed) {
  WidgetsFixture f;
  GlDevice* device = GlDevice::shared();
  if (!device) GTEST_SKIP() << "no GL context";
  Renderer renderer;
  std::vector<Label::Ptr> labels;
  for (int i = 0; i < 200; ++i) {
    auto label = Label::create(f.assets, "Seat " + std::to_string(i) + " waits", 40);
    label->setPosition(300, 10.0f + (i % 20) * 14);
    f.scene->addChild(label);
    labels.push_back(label);
  }
  const std::size_t pagesBefore = device->atlasPages();
  renderer.renderToTexture(*f.scene, 600, 300);
  ASSERT_GE(device->atlasPages(), pagesBefore + 2) << "the lines take more than one page";
  // Every other line goes: the pages keep as many dead slots as live ones.
  for (std::size_t i = 0; i < labels.size(); i += 2) labels[i]->removeFromParent();
  renderer.renderToTexture(*f.scene, 600, 300);
  const std::uint64_t uploads = device->uploads();
  for (int frame = 0; frame < 5; ++frame) renderer.renderToTexture(*f.scene, 600, 300);
  EXPECT_EQ(device->uploads(), uploads) << "nothing moved, nothing uploaded again";
  const std::size_t bytes = device->gpuBytes();
  for (const Label::Ptr& label : labels) label->removeFromParent();
  labels.clear();
  renderer.renderToTexture(*f.scene, 600, 300);
  EXPECT_LE(device->atlasPages(), pagesBefore);
  EXPECT_LT(device->gpuBytes() + 2 * 1024 * 1024 * 4, bytes);
}

TEST(GpuAtlas, ADecodedImageLetsItsPixelsGoOnceUploadedAndDecodesThemWhenAsked) {
  WidgetsFixture f;
  Renderer renderer;
  if (!renderer.usesGpu()) GTEST_SKIP() << "no GL context";
  auto key = Sprite::create(f.assets, "rcommon/rkeyboard/key_5.png");
  key->setPosition(50, 30);
  f.scene->addChild(key);
  TexturePtr image = f.assets.textures().addImage("rcommon/rkeyboard/key_5.png");
  ASSERT_TRUE(image && image->holdsPixels());
  const Color4B centre = pixelAt(*image, image->width() / 2, image->height() / 2);
  TexturePtr frame = renderer.renderToTexture(*f.scene, 100, 60);
  EXPECT_FALSE(image->holdsPixels()) << "the GPU holds them";
  EXPECT_EQ(pixelAt(*image, image->width() / 2, image->height() / 2), centre) << "decoded again";
  EXPECT_EQ(pixelAt(*frame, 50, 30).r, centre.r);
}

}  // namespace
}  // namespace felt
