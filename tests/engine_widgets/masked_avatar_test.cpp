/*
 * Draws a square head cut to a disc in two ways, by a clipping node and by a sprite cut to the
 * mask, and compares both with the same head drawn whole. Inside the disc a pixel must equal the
 * whole head's, outside it must equal the background, and the rim is left unjudged. The comparison
 * relies on the same size, centre and background in each rendering.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/widgets/sprite.h"
#include "pixel_probe.h"
#include "ui/effects.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::DiscSide;
using test::pixelAt;
using test::sideOf;
using test::WidgetsFixture;

// Differs from both colours of the head, so a pixel the head covers cannot be mistaken for
// background.
constexpr Color4B kBackground{255, 0, 255, 255};
const Vec2 kCentre{100, 100};

// A square, opaque downloaded head of 120 pixels (upper half and lower half
// in two colours), as the avatar cache holds them.
TexturePtr headImage() {
  TexturePtr t = test::solidTexture(120, 120, {40, 160, 90, 255});
  // SDL counts rows from the top, so rows 0 to 59 are the upper half. With two colours, a head
  // drawn upside down would fail the comparison inside the disc.
  SDL_Rect upper{0, 0, 120, 60};
  SDL_FillRect(t->surface(), &upper, SDL_MapRGBA(t->surface()->format, 230, 190, 40, 255));
  return t;
}

// The head at 96 points wide, as the masks cut it.
Sprite::Ptr head(const TexturePtr& image) {
  auto s = Sprite::createWithTexture(image);
  s->setScale(96.0f / 120);
  return s;
}

TEST(MaskedAvatar, HeadCutByTheCircleMaskRendersAsADisc) {
  struct Case {
    std::string name;
    std::function<void(WidgetsFixture&)> build;
  };
  const std::vector<Case> cases = {
      {"clipping node over the head",
       [](WidgetsFixture& f) {
         f.assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist");
         auto frame = Node::create();
         frame->setContentSize({96, 96});
         // 100 - 48 = 52, so the 96-point square spans 52 to 148 and is centred on kCentre.
         frame->setPosition(kCentre.x - 48, kCentre.y - 48);
         f.scene->addChild(frame);
         addClipingNode(frame.get(), Sprite::createWithSpriteFrameName(f.assets, "circle_icon_mask.png"),
                        head(headImage()));
       }},
      {"head image cut to the mask",
       [](WidgetsFixture& f) {
         f.assets.spriteFrames().addSpriteFrame(SpriteFrame::wholeOf(headImage(), "head.png"), "head.png");
         Sprite::Ptr cut = getMaskClipSprite(f.assets, "head.png", true, true);
         cut->setPosition(kCentre);
         f.scene->addChild(cut);
       }},
  };
  // The head drawn whole, to compare the inside of the disc with.
  WidgetsFixture plainRig;
  auto whole = head(headImage());
  whole->setPosition(kCentre);
  plainRig.scene->addChild(whole);
  Renderer renderer;
  TexturePtr plain = renderer.renderToTexture(*plainRig.scene, 200, 200, kBackground);
  // This pixel lies in the square's corner, well outside the disc. If the whole head did not cover
  // it, finding background there in the cut versions would prove nothing.
  ASSERT_NE(pixelAt(*plain, 53, 53), kBackground) << "the whole head fills the mask's square";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetsFixture f;
    c.build(f);
    TexturePtr frame = renderer.renderToTexture(*f.scene, 200, 200, kBackground);
    for (int y = 50; y < 150; ++y) {
      for (int x = 50; x < 150; ++x) {
        // The half pixel moves the sample to the pixel's centre. With radius 48, distances below
        // 43.2 count as inside and those above 50.88 as outside.
        DiscSide side = sideOf({x + 0.5f, y + 0.5f}, kCentre, 48);
        if (side == DiscSide::Inside) {
          ASSERT_EQ(pixelAt(*frame, x, y), pixelAt(*plain, x, y)) << "at " << x << "," << y;
        } else if (side == DiscSide::Outside) {
          ASSERT_EQ(pixelAt(*frame, x, y), kBackground) << "at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace felt
