/*
 * Tests for the UI helpers that clip sprites to masks, sweep a light across a target, build shader
 * states, and style or shrink text. Each test builds its own UiRig, so caches, files and the log
 * start fresh, then calls a helper and reads the outcome back from the nodes it returned or
 * changed. The mask tests look at single pixels of the finished surfaces, while the light test
 * advances the rig's clock by whole frames and samples the position.
 */
#include "ui/effects.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/widgets/text.h"
#include "ui/auto_size_label.h"
#include "ui/labels.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

using test::UiRig;

// The point must lie inside the surface and the format must use 4 bytes per pixel, as the offset
// is x * 4. Rows are stepped by pitch because SDL may pad them beyond width * 4.
std::uint8_t alphaAt(const Texture& texture, int x, int y) {
  SDL_Surface* s = texture.surface();
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  std::uint32_t pixel;
  std::memcpy(&pixel, row + x * 4, 4);
  std::uint8_t r, g, b, a;
  SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
  return a;
}

// An opaque avatar frame `width` pixels wide, as the avatar manager caches them.
void addAvatarFrame(UiRig& rig, const std::string& name, int width) {
  TexturePtr t = Texture::blank(width, width, name);
  // Full alpha everywhere means that a transparent pixel in a clipped result comes from the
  // clipping, not from the avatar.
  SDL_FillRect(t->surface(), nullptr, SDL_MapRGBA(t->surface()->format, 200, 40, 40, 255));
  rig.assets.spriteFrames().addSpriteFrame(SpriteFrame::wholeOf(t, name), name);
}

TEST(MaskClipSprite, CutsTheFrameToTheChosenMask) {
  UiRig rig;
  addAvatarFrame(rig, "head_96.png", 96);
  Sprite::Ptr round = getMaskClipSprite(rig.assets, "head_96.png", true, false);
  Sprite::Ptr square = getMaskClipSprite(rig.assets, "head_96.png", false, false);
  ASSERT_TRUE(round && square);
  EXPECT_EQ(round->getContentSize(), Size(96, 96));
  EXPECT_EQ(round->getScaleY(), -1) << "its vertical scale is -1; the texture is mirrored to match";
  EXPECT_GT(alphaAt(*round->getTexture(), 48, 48), 0);
  EXPECT_GT(alphaAt(*square->getTexture(), 48, 48), 0);
  // (2, 2) is about 65 pixels from the centre (48, 48), outside a circle 96 wide, so the round
  // mask clears it.
  EXPECT_EQ(alphaAt(*round->getTexture(), 2, 2), 0);
  // (10, 10) is about 54 pixels from the centre, also outside that circle, so a visible pixel here
  // tells the square mask from the round one.
  EXPECT_GT(alphaAt(*square->getTexture(), 10, 10), 0);
}

TEST(MaskClipSprite, AdaptsASmallFrameToTheMaskWidth) {
  UiRig rig;
  addAvatarFrame(rig, "head_48.png", 48);
  Sprite::Ptr plain = getMaskClipSprite(rig.assets, "head_48.png", false, false);
  Sprite::Ptr adapted = getMaskClipSprite(rig.assets, "head_48.png", false, true);
  // Half way up near the left edge: the 48-pixel frame does not reach this point as it is, but
  // does once widened to the mask.
  EXPECT_EQ(alphaAt(*plain->getTexture(), 10, 48), 0);
  EXPECT_GT(alphaAt(*adapted->getTexture(), 10, 48), 0);
  EXPECT_EQ(getMaskClipSprite(rig.assets, "no_such_frame.png", true, true), nullptr);
}

TEST(TraverseLight, SweepsFromHalfWayFirstThenFromTheFarLeft) {
  UiRig rig;
  Sprite::Ptr target = Sprite::create(rig.assets, "Common/popup/com_btn_org_n.png");
  Sprite::Ptr light = Sprite::create(rig.assets, "Common/popup/com_btn_pre_n.png");
  Node::Ptr oldParent = Node::create();
  oldParent->addChild(target);
  ClippingNode::Ptr clip = createTraverseLightSprite(target, light);
  // The target becomes the stencil and is taken out of its old parent, so a caller must add the
  // returned clip to the tree to see it again.
  EXPECT_EQ(target->getParent(), nullptr);
  EXPECT_EQ(clip->getStencil(), target);
  EXPECT_EQ(clip->getAlphaThreshold(), 0);
  EXPECT_EQ(clip->getChildrenCount(), 2u);
  const float w = target->getContentSize().width;
  EXPECT_EQ(light->getPosition(), Vec2(-w / 2, 0));

  rig.scene().addChild(clip);
  // 63 frames, just past the first sweep from -w/2 to w.
  rig.run(1.05);
  EXPECT_FLOAT_EQ(light->getPositionX(), w);
  // 54 more frames make 1.95 s, still inside the rest before the next sweep.
  rig.run(0.9);
  EXPECT_FLOAT_EQ(light->getPositionX(), w);
  // At 2 s it jumps to -w and crosses 2w in the next second.
  rig.run(0.55);
  // 150 frames are 2.5 s, half way through the sweep: -w + 2w * 0.5 = 0. The light moves w/30 a
  // frame, so the tolerance is one and a half frames.
  EXPECT_NEAR(light->getPositionX(), 0, w / 20);
}

TEST(ClippingHelper, EachCallAddsACentredClippingNode) {
  UiRig rig;
  Node::Ptr parent = Node::create();
  parent->setContentSize(Size(100, 80));
  Node::Ptr content = Node::create();
  Node::Ptr elsewhere = Node::create();
  // Starts the content under another parent, so the helper has to move it and not just add it.
  elsewhere->addChild(content);
  addClipingNode(parent.get(), Node::create(), content);
  addClipingNode(parent.get(), Node::create(), Node::create());
  ASSERT_EQ(parent->getChildrenCount(), 2u);
  auto* clip = dynamic_cast<ClippingNode*>(parent->getChildren()[0].get());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->getPosition(), Vec2(50, 40));
  EXPECT_FALSE(clip->isInverted());
  EXPECT_EQ(content->getParent(), clip);
}

TEST(ShaderState, BuildsTheProgramOnceFromItsFilesAndReportsMissingOnes) {
  UiRig rig;
  rig.files.addSearchPath(rig.writable.dir(), true);
  rig.writable.write("shader/gray.vsh", "vertex");
  rig.writable.write("shader/gray.fsh", "fragment");
  GLProgramStatePtr first = createShaderState(rig.assets, "gray");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getGLProgram()->fragmentSource, "fragment");
  // Changing the source on disk must have no effect now: the program is kept by name, while each
  // call returns a state of its own.
  rig.writable.write("shader/gray.fsh", "changed");
  GLProgramStatePtr second = createShaderState(rig.assets, "gray");
  EXPECT_EQ(second->getGLProgram(), first->getGLProgram());
  EXPECT_NE(second, first);

  EXPECT_EQ(createShaderState(rig.assets, "missing"), nullptr);
  EXPECT_EQ(rig.log.lines.back(), "shader files not found: shader/missing");
}

TEST(Labels, DefaultsStrokeAndShadow) {
  UiRig rig;
  Label::Ptr label = createTTFLabel(rig.assets);
  EXPECT_EQ(label->getString(), "");
  EXPECT_EQ(label->getSystemFontSize(), 18);
  EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
  setTTFLabelStroke(label.get());
  EXPECT_EQ(label->getOutlineColor(), Color4B(27, 27, 27, 255));
  EXPECT_EQ(label->getOutlineSize(), 1);
  setTTFLabelShadow(label.get(), Color4B(0, 0, 0, 128), Size(2, -2));
  EXPECT_TRUE(label->isShadowEnabled());
  EXPECT_EQ(label->getShadowBlurRadius(), 0);
  // Null labels are accepted; returning without a crash is the whole check.
  setTTFLabelStroke(nullptr);
  setTTFLabelShadow(nullptr, Color4B(), Size());
}

TEST(AutoSizeLabel, ShrinksATooTallTextIntoItsBoxAndLeavesAFittingOne) {
  UiRig rig;
  const std::string longText =
      "Deposit bonus is credited after the first game of the day and expires at midnight India time";
  for (bool tooLong : {true, false}) {
    Text::Ptr text = Text::create(rig.assets, "", "", 22);
    text->setTextAreaSize(Size(200, 40));
    setAutoSizeLabel(text.get(), tooLong ? longText : "Bonus");
    if (tooLong) {
      // The probe wraps the same text at the same font size, spacing and width, which gives the
      // height before any shrinking.
      Label::Ptr probe = Label::create(rig.assets, longText, 22);
      probe->setLineSpacing(8);
      probe->setWidth(200);
      const float wrapped = probe->getContentSize().height;
      EXPECT_GT(wrapped, 40);
      // The scale is box height over wrapped height: a text 160 high would get 40 / 160 = 0.25.
      EXPECT_NEAR(text->getScale(), 40 / wrapped, 1e-4);
      // The text is laid out wider than the box because the scale narrows it again.
      EXPECT_GT(text->getVirtualRenderer()->getWidth(), 200);
      EXPECT_EQ(text->getVirtualRenderer()->getLineSpacing(), 8);
    } else {
      EXPECT_EQ(text->getScale(), 1);
    }
  }
}

}  // namespace
}  // namespace felt
