/*
 * Draws clipped scenes into 300 by 300 textures and compares single pixels with colours worked out
 * from the geometry. Most tests put a clipping node at the centre, give it a red square as content
 * and vary the stencil, so red means shown and black means cut away. Table-driven cases build a
 * new fixture each, and the shared render helper a new renderer, so no state passes between them;
 * the last test keeps one renderer on purpose to look for leftovers between frames. One test sends
 * touches instead of drawing, to check which taps reach a button under a clip.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/widgets/button.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/sprite.h"
#include "pixel_probe.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::DiscSide;
using test::pixelAt;
using test::sideOf;
using test::WidgetsFixture;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBackground{0, 0, 0, 255};
// With the clipping node here, local coordinates from -100 to 100 land on pixels 50 to 250, which
// leaves a black margin around the red square.
const Vec2 kCentre{150, 150};

// The 96-point circle of the icon masks: opaque inside, transparent corners.
Sprite::Ptr circleMask(WidgetsFixture& f) {
  // The sheet has to be registered before the frame can be looked up by name on the next line.
  f.assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist");
  return Sprite::createWithSpriteFrameName(f.assets, "circle_icon_mask.png");
}

// A red 200-point square centred on the clipping node.
Node::Ptr redSquare() {
  auto square = LayerColor::create(kRed, 200, 200);
  // A colour layer extends from its position instead of being centred on it, so it is moved back
  // by half its size.
  square->setPosition(-100, -100);
  return square;
}

// Each call makes its own renderer, so stencil buffers from an earlier case cannot influence the
// result.
TexturePtr render(WidgetsFixture& f) {
  Renderer renderer;
  return renderer.renderToTexture(*f.scene, 300, 300, kBackground);
}

// The 96-point mask centred at 150 covers pixels 102 to 198. Threshold 0 keeps the disc of radius
// 48, threshold 1 keeps the whole rectangle, and inverting swaps what is shown and what is hidden.
TEST(ClippingNode, CircleStencilShowsTheDiscTheRectangleOrTheirComplement) {
  // Inside the disc / in the stencil's corners / beyond its rectangle.
  struct Case {
    float threshold;
    bool inverted;
    Color4B disc, corners, beyond;
  };
  const std::vector<Case> cases = {
      {0, false, kRed, kBackground, kBackground},
      {0, true, kBackground, kRed, kRed},
      // At 1 every pixel the sprite draws counts, its transparent corners too.
      {1, false, kRed, kRed, kBackground},
      {1, true, kBackground, kBackground, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << (c.inverted ? " inverted" : ""));
    WidgetsFixture f;
    auto mask = circleMask(f);
    ASSERT_TRUE(mask);
    auto clip = ClippingNode::create(mask);
    clip->setAlphaThreshold(c.threshold);
    clip->setInverted(c.inverted);
    clip->setPosition(kCentre);
    clip->addChild(redSquare());
    f.scene->addChild(clip);
    TexturePtr frame = render(f);
    // Samples every third pixel from 52 to 250, just inside the red square, so a black pixel there
    // is due to the stencil and not to missing content.
    for (int y = 52; y < 250; y += 3) {
      for (int x = 52; x < 250; x += 3) {
        // The disc test uses the middle of the pixel, not its corner.
        Vec2 p{x + 0.5f, y + 0.5f};
        // The rectangle's edges lie at 102 and 198. This test and the next leave about a pixel on
        // either side of them undecided, so edge rounding cannot fail the test.
        const bool inRect = x >= 103 && x < 197 && y >= 103 && y < 197;
        const bool beyondRect = x < 101 || x >= 199 || y < 101 || y >= 199;
        DiscSide side = sideOf(p, kCentre, 48);
        // Pixels that fit none of the three regions are skipped. Pixel (103, 103) is about 66
        // points from the centre and inside the rectangle, so it takes the corner colour; (100,
        // 151) is beyond the rectangle.
        Color4B want;
        if (side == DiscSide::Inside)
          want = c.disc;
        else if (side == DiscSide::Outside && inRect)
          want = c.corners;
        else if (beyondRect)
          want = c.beyond;
        else
          continue;
        ASSERT_EQ(pixelAt(*frame, x, y), want) << "at " << x << "," << y;
      }
    }
  }
}

// 128 / 255 is about 0.502 and passes a threshold of 0.5, while 127 / 255 is about 0.498 and does
// not. Alpha 0 fails at threshold 0 because the comparison is strict. Threshold 1 is the
// exception: there everything drawn counts, even at alpha 0.
TEST(ClippingNode, AlphaThresholdIsComparedWithTheAlphaTheStencilDraws) {
  // A stencil pixel counts when its alpha / 255 is above the threshold.
  struct Case {
    bool sprite;  // a half-transparent sprite, else a colour layer
    std::uint8_t alpha;
    float threshold;
    bool shows;
  };
  const std::vector<Case> cases = {
      {false, 128, 0.5f, true},  {false, 127, 0.5f, false}, {true, 128, 0.5f, true}, {true, 127, 0.5f, false},
      {false, 128, 0.6f, false}, {true, 128, 0.6f, false},  {false, 0, 0, false},    {true, 0, 0, false},
      {false, 1, 0, true},       {false, 0, 1, true},       {true, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.sprite ? "sprite" : "layer") << " alpha " << int(c.alpha)
                                    << " threshold " << c.threshold);
    WidgetsFixture f;
    // The sprite is centred on its position and the layer is shifted by -30 to match, so either
    // kind covers pixels 120 to 180 and the same probes serve both.
    Node::Ptr stencil;
    if (c.sprite) {
      stencil = Sprite::createWithTexture(test::solidTexture(60, 60, {255, 255, 255, c.alpha}));
    } else {
      stencil = LayerColor::create({255, 255, 255, c.alpha}, 60, 60);
      stencil->setPosition(-30, -30);
    }
    auto clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(c.threshold);
    clip->setPosition(kCentre);
    clip->addChild(redSquare());
    f.scene->addChild(clip);
    TexturePtr frame = render(f);
    EXPECT_EQ(pixelAt(*frame, 150, 150), c.shows ? kRed : kBackground);
    // A second probe away from the centre shows that the stencil covers an area and not just its
    // middle.
    EXPECT_EQ(pixelAt(*frame, 135, 165), c.shows ? kRed : kBackground);
    EXPECT_EQ(pixelAt(*frame, 110, 110), kBackground) << "beyond the stencil";
  }
}

// Content must pass both stencils. The outer disc spans 102 to 198 across, and the shifted inner
// circle 150 to 246.
TEST(ClippingNode, NestedClippingNodesIntersect) {
  // Under a circle of radius 48 at the centre: left of the disc, right of
  // it, and beyond it where only the inner stencil reaches.
  struct Case {
    std::string name;
    // The stencil is built by a function because the circle mask needs the assets of the fixture
    // its case runs in.
    std::function<Node::Ptr(WidgetsFixture&)> innerStencil;
    bool inverted;
    Color4B left, right, beyond;
  };
  const std::vector<Case> cases = {
      {"right half rectangle",
       [](WidgetsFixture&) -> Node::Ptr { return LayerColor::create(kRed, 100, 200); }, false, kBackground,
       kRed, kBackground},
      {"circle shifted right",
       [](WidgetsFixture& f) -> Node::Ptr {
         auto m = circleMask(f);
         m->setPosition(48, 0);
         return m;
       },
       false, kBackground, kRed, kBackground},
      {"inverted circle shifted right",
       [](WidgetsFixture& f) -> Node::Ptr {
         auto m = circleMask(f);
         m->setPosition(48, 0);
         return m;
       },
       true, kRed, kBackground, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetsFixture f;
    auto outer = ClippingNode::create(circleMask(f));
    outer->setAlphaThreshold(0);
    outer->setPosition(kCentre);
    auto inner = ClippingNode::create(c.innerStencil(f));
    inner->setAlphaThreshold(0);
    inner->setInverted(c.inverted);
    inner->addChild(redSquare());
    outer->addChild(inner);
    f.scene->addChild(outer);
    TexturePtr frame = render(f);
    // For the shifted circle centred at 198, x = 120 is 78 points away and only in the outer disc,
    // and x = 166 is 32 away and in both. At x = 215 only the inner circle covers the pixel, so
    // red there would mean the outer clip was ignored.
    EXPECT_EQ(pixelAt(*frame, 120, 150), c.left);
    EXPECT_EQ(pixelAt(*frame, 166, 150), c.right);
    EXPECT_EQ(pixelAt(*frame, 215, 150), c.beyond);
  }
}

// A 100-point square turned by 45 degrees reaches 70.7 points from its centre along the axes. A
// pixel is inside when its horizontal and vertical distances add up to less than that.
TEST(ClippingNode, RotatedStencilClipsToItsShapeNotItsBoundingBox) {
  struct Case {
    std::string name;
    float threshold;
    std::function<Node::Ptr()> stencil;
  };
  const std::vector<Case> cases = {
      {"colour layer", 1, [] { return Node::Ptr(LayerColor::create(kRed, 100, 100)); }},
      {"sprite, every drawn pixel", 1,
       [] {
         return Node::Ptr(Sprite::createWithTexture(test::solidTexture(100, 100, {255, 255, 255, 255})));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetsFixture f;
    Node::Ptr stencil = c.stencil();
    // Centring the anchor puts the middle of the stencil on the clipping node's origin and makes
    // it turn about that point.
    stencil->setAnchorPoint({0.5f, 0.5f});
    stencil->setRotation(45);
    auto clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(c.threshold);
    clip->setPosition(kCentre);
    clip->addChild(redSquare());
    f.scene->addChild(clip);
    TexturePtr frame = render(f);
    EXPECT_EQ(pixelAt(*frame, 150, 150), kRed);
    // This pixel is 60 points out along one axis, so it is inside the diamond but would be outside
    // the unrotated square, which ends at 200.
    EXPECT_EQ(pixelAt(*frame, 210, 150), kRed) << "inside the diamond's tip";
    // The distances 45 + 45 = 90 exceed 70.7, yet the bounding box reaches to about 220, so
    // clipping to the box would show red here.
    EXPECT_EQ(pixelAt(*frame, 195, 195), kBackground) << "a corner of the bounding box";
  }
}

// The parent only groups its children. They cover 150 to 170 and 210 to 230 across, and the probe
// at 190 falls in the gap, which a clip to their common box would show.
TEST(ClippingNode, StencilChildrenCoverTogether) {
  WidgetsFixture f;
  auto stencil = Node::create();
  auto left = LayerColor::create({255, 255, 255, 255}, 20, 20);
  auto right = LayerColor::create({255, 255, 255, 255}, 20, 20);
  right->setPosition(60, 0);
  stencil->addChild(left);
  stencil->addChild(right);
  auto clip = ClippingNode::create(stencil);
  clip->setPosition(kCentre);
  clip->addChild(redSquare());
  f.scene->addChild(clip);
  TexturePtr frame = render(f);
  EXPECT_EQ(pixelAt(*frame, 160, 160), kRed);
  EXPECT_EQ(pixelAt(*frame, 220, 160), kRed);
  EXPECT_EQ(pixelAt(*frame, 190, 160), kBackground);
}

// A missing stencil means no clipping at all, whereas a hidden one still clips but covers nothing:
// all content disappears, or all of it shows when inverted.
TEST(ClippingNode, MissingHiddenAndClippedStencils) {
  // At the centre, and left of it (where only the stencil's own clipped
  // content reaches).
  struct Case {
    std::string name;
    std::function<Node::Ptr()> stencil;
    bool inverted;
    Color4B centre, left;
  };
  const std::vector<Case> cases = {
      {"no stencil", [] { return Node::Ptr(); }, false, kRed, kRed},
      {"hidden stencil",
       [] {
         // Large enough to cover both probes if it were drawn, so black there proves that the
         // hidden flag was respected.
         auto s = LayerColor::create(kRed, 300, 300);
         s->setPosition(-150, -150);
         s->setVisible(false);
         return Node::Ptr(s);
       },
       false, kBackground, kBackground},
      {"hidden stencil, inverted",
       [] {
         auto s = LayerColor::create(kRed, 300, 300);
         s->setVisible(false);
         return Node::Ptr(s);
       },
       true, kRed, kRed},
      {"stencil holding a clipping node cut to its right half",
       [] {
         // The inner clip keeps only 0 to 100 of content that spans -100 to 100, which leaves 150
         // to 250 on screen. The left probe at 120 lies under content that was cut, so it must not
         // count as stencil.
         auto inner = ClippingNode::create(LayerColor::create(kRed, 100, 100));
         auto content = LayerColor::create(kRed, 200, 200);
         content->setPosition(-100, -100);
         inner->addChild(content);
         auto s = Node::create();
         s->addChild(inner);
         return s;
       },
       false, kRed, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetsFixture f;
    auto clip = ClippingNode::create(c.stencil());
    clip->setInverted(c.inverted);
    clip->setPosition(kCentre);
    clip->addChild(redSquare());
    f.scene->addChild(clip);
    TexturePtr frame = render(f);
    EXPECT_EQ(pixelAt(*frame, 160, 160), c.centre);
    EXPECT_EQ(pixelAt(*frame, 120, 160), c.left);
  }
}

// The layer covers 290 to 400 across and the button 290 to 510. A tap at 330 is inside both; one
// at 480 is on the button but outside the stencil, so it must not click.
TEST(ClippingNode, TouchesReachWidgetsWithinTheBoxAroundAStencilOfChildren) {
  // A grouping node holding a layer over the button's left half.
  struct Case {
    Vec2 tap;
    bool clicks;
  };
  const std::vector<Case> cases = {{{330, 300}, true}, {{480, 300}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tap at " << c.tap.x);
    WidgetsFixture f;
    auto stencil = Node::create();
    auto layer = LayerColor::create({255, 255, 255, 255}, 110, 80);
    layer->setPosition(290, 260);
    stencil->addChild(layer);
    // The clipping node stays at the origin, so the stencil, the button and the taps all use scene
    // coordinates.
    auto clip = ClippingNode::create(stencil);
    auto button = Button::create(f.assets, "rcommon/newPopup/ui_button_yes.png");  // 220 x 80
    button->setPosition(400, 300);
    int clicks = 0;
    button->addClickEventListener([&clicks](Widget*) { ++clicks; });
    clip->addChild(button);
    f.scene->addChild(clip);
    f.touches().touchBegan(c.tap.x, c.tap.y);
    f.touches().touchEnded(c.tap.x, c.tap.y);
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
  }
}

TEST(ClippingNode, ShowsOnlyWhereTheStencilIsAcrossFrames) {
  // The renderer reuses its stencil buffers; a moved stencil leaves nothing behind.
  WidgetsFixture f;
  auto stencil = LayerColor::create({255, 255, 255, 255}, 30, 30);
  auto clip = ClippingNode::create(stencil);
  clip->setAlphaThreshold(0.5f);
  stencil->setRotation(10);  // not a plain rectangle: goes through a mask
  // This content fills the whole frame, so anything black was cut by the stencil.
  clip->addChild(LayerColor::create(kRed, 300, 300));
  f.scene->addChild(clip);
  // One renderer draws both frames; a new one for each would have no old stencil content to leave
  // behind.
  Renderer renderer;
  TexturePtr first = renderer.renderToTexture(*f.scene, 300, 300, kBackground);
  EXPECT_EQ(pixelAt(*first, 15, 10), kRed);
  stencil->setPosition(200, 200);
  TexturePtr second = renderer.renderToTexture(*f.scene, 300, 300, kBackground);
  // The stencil has moved by 200 each way, so its old place must be black, and the same spot
  // within it is now at (215, 210).
  EXPECT_EQ(pixelAt(*second, 15, 10), kBackground);
  EXPECT_EQ(pixelAt(*second, 215, 210), kRed);
}

}  // namespace
}  // namespace felt
