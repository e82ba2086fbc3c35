/*
 * Tests touchablesOffScreen, which reports visible nodes that take touches but are not wholly on
 * the screen. Each table row pairs a function that builds a node with the paths expected for it,
 * and the loop adds that node to the scene of a fresh UiRig before comparing. Touchables come in
 * two kinds here, a button widget and a plain layer with a swallowing listener.
 */
#include "ui/reachable.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/widgets/button.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/scroll_view.h"
#include "ui/mask_layer.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

using test::UiRig;

const Rect kScreen(0, 0, 1334, 750);

Node::Ptr button(UiRig& rig, Vec2 at, Size size = Size(200, 80)) {
  Button::Ptr b = Button::create(rig.assets);
  b->setTouchEnabled(true);
  b->setContentSize(size);
  // Makes `at` the centre, so the default size reaches 100 sideways and 40 up and down.
  b->setAnchorPoint(Vec2(0.5f, 0.5f));
  b->setPosition(at);
  b->setName("btn");
  return b;
}

Node::Ptr listening(Vec2 at, Size size) {
  Node::Ptr n = LayerColor::create(Color4B(0, 0, 0, 0), size);
  // Here `at` is the lower left corner: a layer 100 high at y = 700 ends at 800, 50 above the
  // screen.
  n->setPosition(at);
  n->setName("layer");
  addSwallowingListener(*n, [](const Touch&) {});
  return n;
}

TEST(Reachable, TouchablesNotWhollyOnScreenAreNamedByTheirPath) {
  struct Case {
    const char* what;
    std::function<Node::Ptr(UiRig&)> make;
    std::vector<std::string> off;
  };
  // The slack row centres its button at (99.5, 39.5), so its left and bottom edges lie at -0.5 and
  // are still accepted. The last row is far off screen but has no area to touch, so it is not
  // reported.
  const Case cases[] = {
      {"a button inside", [](UiRig& r) { return button(r, Vec2(667, 375)); }, {}},
      {"a button half past the right edge", [](UiRig& r) { return button(r, Vec2(1334, 375)); }, {"btn"}},
      {"a button below the bottom", [](UiRig& r) { return button(r, Vec2(667, -100)); }, {"btn"}},
      {"a button within the slack of an edge", [](UiRig& r) { return button(r, Vec2(99.5f, 39.5f)); }, {}},
      {"a listening layer past the top",
       [](UiRig&) { return listening(Vec2(0, 700), Size(300, 100)); },
       {"layer"}},
      // A mask larger than the screen still covers every point of it.
      {"a mask over the whole screen and more",
       [](UiRig&) { return listening(Vec2(-10, -10), Size(1400, 800)); },
       {}},
      {"a hidden button off screen",
       [](UiRig& r) {
         // Spans x from -400 to -200, so only being hidden keeps it out of the list.
         Node::Ptr b = button(r, Vec2(-300, 0));
         b->setVisible(false);
         return b;
       },
       {}},
      {"a button off screen in a parent named panel, scaled up",
       [](UiRig& r) {
         Node::Ptr panel = Node::create();
         panel->setName("panel");
         panel->setPosition(Vec2(667, 375));
         panel->setScale(4);
         // The parent's scale counts: the centre lands at 667 + 4 * 100 = 1067 and the right edge
         // at 1467, past 1334. Unscaled, it would end at 867 and fit.
         panel->addChild(button(r, Vec2(100, 0)));
         return panel;
       },
       {"panel/btn"}},
      {"a button scrolled out of its scroll view, which is on screen",
       [](UiRig& r) {
         ScrollView::Ptr view = ScrollView::create();
         view->setContentSize(Size(400, 300));
         view->setInnerContainerSize(Size(400, 3000));
         // Scrolling can bring this button into the view, so its own place is not held against it.
         view->getInnerContainer()->addChild(button(r, Vec2(200, 2900)));
         return Node::Ptr(view);
       },
       {}},
      {"a listener on a node of no size", [](UiRig&) { return listening(Vec2(2000, 2000), Size(0, 0)); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UiRig rig;
    rig.scene().addChild(c.make(rig));
    std::vector<std::string> names;
    for (const OffScreenTouchable& t : touchablesOffScreen(rig.scene(), kScreen)) names.push_back(t.name);
    EXPECT_EQ(names, c.off);
  }
}

}  // namespace
}  // namespace felt
