// Phones take the GL context away in the background: the device destroys
// it for real here and makes a new one, and the frame drawn next must be
// the frame drawn before, pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/layout/layout_reader.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/render_texture.h"
#include "engine/widgets/scale9_sprite.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text_bmfont.h"
#include "pixel_probe.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::pixelAt;
using test::WidgetsFixture;

// A window at half the design size with bars, as the desktop window has.
constexpr int kWindowW = 700, kWindowH = 400;
constexpr PixelBox kArea{16, 12, 16 + 667, 12 + 375};

// Everything the GPU holds a copy of: a background of its own, atlas images,
// label lines with an outline, a bitmap font's page, a render texture's
// drawings, a masked head (a stencil) and a stencil holding a clip (its
// coverage target).
void buildScene(WidgetsFixture& f, RenderTexture::Ptr& canvas) {
  Node& root = *f.scene;
  root.addChild(Sprite::create(f.assets, "login/login_img_bg.png"));
  root.getChildren().back()->setPosition(667, 375);
  for (int i = 0; i < 6; ++i) {
    auto key = Sprite::create(f.assets, "rcommon/rkeyboard/key_" + std::to_string(i) + ".png");
    key->setPosition(100.0f + i * 90, 600);
    key->setScale(1.3f);
    root.addChild(key);
  }
  auto panel = Scale9Sprite::create(f.assets, "login/common_img_ts1.png", {22, 22, 24, 24});
  panel->setPreferredSize({300, 120});
  panel->setPosition(900, 550);
  root.addChild(panel);
  auto label = Label::create(f.assets, "Balance 12,345", 34);
  label->enableOutline({20, 20, 20, 255}, 2);
  label->setPosition(900, 550);
  root.addChild(label);
  auto digits = TextBMFont::create(f.assets, "250", "rcommon/rfont/common_btx_write.fnt");
  digits->setPosition(300, 450);
  root.addChild(digits);
  canvas = RenderTexture::create(120, 80);
  auto red = LayerColor::create({220, 30, 30, 255}, 60, 80);
  canvas->drawNode(*red);
  canvas->setPosition(600, 300);
  root.addChild(canvas);
  f.assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist");
  auto head = ClippingNode::create(Sprite::createWithSpriteFrameName(f.assets, "circle_icon_mask.png"));
  head->setAlphaThreshold(0);
  head->setPosition(200, 250);
  head->addChild(Sprite::create(f.assets, "Hall/base/default_head.png"));
  root.addChild(head);
  auto inner = ClippingNode::create(LayerColor::create({0, 0, 0, 255}, 30, 30));
  inner->setInverted(true);
  inner->addChild(LayerColor::create({255, 255, 255, 255}, 80, 80));
  auto nested = ClippingNode::create(inner);
  nested->setAlphaThreshold(0.5f);
  nested->setPosition(1000, 200);
  nested->setRotation(10);
  nested->addChild(LayerColor::create({40, 200, 90, 255}, 90, 90));
  root.addChild(nested);
}

int differingPixels(const Texture& a, const Texture& b) {
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int differ = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differ += !(pixelAt(a, x, y) == pixelAt(b, x, y));
  return differ;
}

TEST(ContextLoss, TheFirstFrameAfterARestoreIsTheFrameBeforeTheLoss) {
  WidgetsFixture f;
  GlDevice* device = GlDevice::shared();
  if (!device) GTEST_SKIP() << "no GL context";
  RenderTexture::Ptr canvas;
  buildScene(f, canvas);
  Renderer window;
  const Size design = f.director.getWinSize();
  window.drawKept(*f.scene, design, kArea, kWindowW, kWindowH);
  TexturePtr keptBefore = window.readKept();
  TexturePtr shotBefore = window.renderToTexture(*f.scene, 1334, 750);
  ASSERT_TRUE(keptBefore && shotBefore);

  const std::uint64_t uploads = device->uploads();
  device->loseContext();
  ASSERT_TRUE(device->lost());
  // Lost, nothing is drawn on the GPU; a screenshot still comes, drawn in
  // software.
  f.director.step(1.0f / 60);
  EXPECT_EQ(window.drawKept(*f.scene, design, kArea, kWindowW, kWindowH).box.empty(), true);
  EXPECT_TRUE(window.renderToTexture(*f.scene, 64, 64));
  ASSERT_TRUE(device->restoreContext());
  EXPECT_FALSE(device->lost());

  f.director.step(1.0f / 60);
  const FrameDamage::Outcome redrawn = window.drawKept(*f.scene, design, kArea, kWindowW, kWindowH);
  EXPECT_TRUE(redrawn.whole) << "the kept frame died with the context";
  TexturePtr keptAfter = window.readKept();
  TexturePtr shotAfter = window.renderToTexture(*f.scene, 1334, 750);
  ASSERT_TRUE(keptAfter && shotAfter);
  EXPECT_EQ(differingPixels(*keptBefore, *keptAfter), 0);
  EXPECT_EQ(differingPixels(*shotBefore, *shotAfter), 0);
  EXPECT_GT(device->uploads(), uploads) << "everything drawn was uploaded again";
  // The render texture kept its drawing on the CPU side.
  EXPECT_EQ(pixelAt(*shotAfter, 610, 320), Color4B(220, 30, 30, 255));
}

TEST(ContextLoss, WhatARenderTextureDrawsWhileTheContextIsLostShowsAfterTheRestore) {
  WidgetsFixture f;
  GlDevice* device = GlDevice::shared();
  if (!device) GTEST_SKIP() << "no GL context";
  auto canvas = RenderTexture::create(40, 20);
  auto sprite = Sprite::createWithTexture(canvas->getTexture());
  sprite->setPosition(20, 10);
  f.scene->addChild(sprite);
  Renderer renderer;
  renderer.renderToTexture(*f.scene, 40, 20);
  device->loseContext();
  auto blue = LayerColor::create({0, 0, 255, 255}, 20, 20);
  canvas->drawNode(*blue);
  ASSERT_TRUE(device->restoreContext());
  TexturePtr frame = renderer.renderToTexture(*f.scene, 40, 20);
  EXPECT_EQ(pixelAt(*frame, 5, 10), Color4B(0, 0, 255, 255));
  EXPECT_EQ(pixelAt(*frame, 30, 10), Color4B(0, 0, 0, 255));
}

}  // namespace
}  // namespace felt
