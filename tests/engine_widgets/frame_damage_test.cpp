// What the damage of a frame is: nothing when nothing changed, the boxes a
// change touched (before and after) when little did, the whole frame when
// most did or what stayed changed order.
#include "engine/render/frame_damage.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/widgets/layer_color.h"

namespace felt {
namespace {

constexpr int kW = 400, kH = 300;

// Notes every drawable of the tree (upright layers, one level) in order.
FrameDamage::Outcome frameOf(FrameDamage& damage, Node& root) {
  damage.begin(AffineTransform::identity(), kW, kH);
  for (const Node::Ptr& child : root.getChildren()) {
    if (!child->isVisible()) continue;
    auto* drawable = dynamic_cast<Drawable*>(child.get());
    damage.note(*child, *drawable, child->getNodeToParentTransform(), child->getDisplayedOpacity(), 0,
                PixelBox{0, 0, kW, kH});
  }
  return damage.finish();
}

struct Scene {
  Node::Ptr root = Node::create();
  Node::Ptr back, card, chip;
  Scene() {
    back = LayerColor::create({0, 0, 0, 255}, 100, 100);
    card = LayerColor::create({255, 0, 0, 255}, 40, 20);
    card->setPosition(200, 100);
    chip = LayerColor::create({0, 255, 0, 255}, 10, 10);
    chip->setPosition(20, 250);
    for (auto& n : {back, card, chip}) root->addChild(n);
  }
};

TEST(FrameDamage, ADrawnFrameRedrawsWhatChangedSinceTheLastOne) {
  struct Case {
    std::string what;
    std::function<void(Scene&)> change;
    bool whole;
    PixelBox box;  // rows as given (identity), a pixel of margin around
  };
  const std::vector<Case> cases = {
      {"nothing", [](Scene&) {}, false, {}},
      {"a card moves", [](Scene& s) { s.card->setPosition(210, 100); }, false, {199, 99, 251, 121}},
      {"a card fades", [](Scene& s) { s.card->setOpacity(100); }, false, {199, 99, 241, 121}},
      {"a card is hidden", [](Scene& s) { s.card->setVisible(false); }, false, {199, 99, 241, 121}},
      {"a card is removed", [](Scene& s) { s.card->removeFromParent(); }, false, {199, 99, 241, 121}},
      {"a card is added",
       [](Scene& s) {
         auto extra = LayerColor::create({9, 9, 9, 255}, 5, 5);
         extra->setPosition(300, 200);
         s.root->addChild(extra);
       },
       false,
       {299, 199, 306, 206}},
      {"two things change",
       [](Scene& s) {
         s.chip->setColor({1, 2, 3});
         s.card->setScale(0.5f);
       },
       false,
       {19, 99, 241, 261}},
      {"most of the frame changes",
       [](Scene& s) {
         s.back->setContentSize({400, 300});
       },
       true,
       {0, 0, kW, kH}},
      {"what stayed changes order", [](Scene& s) { s.back->setLocalZOrder(10); }, true, {0, 0, kW, kH}},
  };
  for (const Case& c : cases) {
    Scene scene;
    FrameDamage damage;
    const FrameDamage::Outcome first = frameOf(damage, *scene.root);
    EXPECT_TRUE(first.whole) << "the first frame is drawn whole";
    c.change(scene);
    const FrameDamage::Outcome next = frameOf(damage, *scene.root);
    EXPECT_EQ(next.whole, c.whole) << c.what;
    EXPECT_TRUE(sameBox(next.box, c.box))
        << c.what << ": " << next.box.x0 << "," << next.box.y0 << " " << next.box.x1 << "," << next.box.y1;
    EXPECT_TRUE(frameOf(damage, *scene.root).box.empty()) << c.what << ": then nothing";
  }
}

TEST(FrameDamage, AForgottenFrameOrANewSizeIsDrawnWhole) {
  Scene scene;
  FrameDamage damage;
  frameOf(damage, *scene.root);
  damage.forget();
  EXPECT_TRUE(frameOf(damage, *scene.root).whole);
  damage.begin(AffineTransform::identity(), kW + 1, kH);
  EXPECT_TRUE(damage.finish().whole) << "another size";
}

// A node whose transform is not a number must not crash or stick: it is
// damaged every frame, within the frame.
TEST(FrameDamage, ANodeAtNoNumberIsRedrawnWithinTheFrame) {
  Scene scene;
  FrameDamage damage;
  frameOf(damage, *scene.root);
  scene.chip->setPosition(std::numeric_limits<float>::quiet_NaN(), 5);
  for (int i = 0; i < 2; ++i) {
    const FrameDamage::Outcome o = frameOf(damage, *scene.root);
    EXPECT_TRUE(o.box.x0 >= 0 && o.box.y0 >= 0 && o.box.x1 <= kW && o.box.y1 <= kH);
  }
}

}  // namespace
}  // namespace felt
