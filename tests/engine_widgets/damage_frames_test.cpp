// Frames drawn again only where they changed must show exactly what a
// whole redraw shows: every shipped layout and a scene with every kind of
// clip, changed in every way a node can change, compared pixel for pixel
// with damage tracking on and off, on the GPU and in software.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/layout/layout_reader.h"
#include "engine/render/renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/layout.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

constexpr float kFrame = 1.0f / 60;
// A window at half the design size, with bars: the design area does not
// start at the window's corner.
constexpr int kWindowW = 700, kWindowH = 400;
constexpr PixelBox kArea{16, 12, 16 + 667, 12 + 375};

// The lobby's case: a line scrolling through a clipping panel, a clock
// ticking, a masked head, an inverted hole, a rotated card and a cascading
// group.
void buildClipScene(WidgetsFixture& f, Node& root) {
  root.addChild(LayerColor::create({30, 80, 60, 255}, 1334, 750));
  auto strip = Layout::create();
  strip->setClippingEnabled(true);
  strip->setContentSize({600, 40});
  strip->setPosition(300, 680);
  strip->setBackGroundColor({10, 10, 40});
  strip->setBackGroundColorOpacity(200);
  auto line = Label::create(f.assets, "Welcome to the hall: tables open all night", 28);
  line->setName("marquee");
  line->setAnchorPoint({0, 0});
  line->setPosition(600, 4);
  strip->addChild(line);
  root.addChild(strip);
  auto clock = Text::create(f.assets, "00:30", "", 30);
  clock->setName("clock");
  clock->setPosition(1200, 60);
  root.addChild(clock);
  f.assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist");
  auto head = ClippingNode::create(Sprite::createWithSpriteFrameName(f.assets, "circle_icon_mask.png"));
  head->setAlphaThreshold(0);
  head->setPosition(200, 300);
  head->addChild(LayerColor::create({250, 120, 20, 255}, 60, 60));
  root.addChild(head);
  auto hole = ClippingNode::create(LayerColor::create({0, 0, 0, 255}, 80, 50));
  hole->setInverted(true);
  hole->setPosition(500, 300);
  hole->addChild(LayerColor::create({90, 160, 250, 255}, 160, 120));
  root.addChild(hole);
  auto card = Sprite::create(f.assets, "rcommon/newPopup/ui_button_no.png");
  card->setPosition(800, 400);
  card->setRotation(20);
  root.addChild(card);
  auto group = Node::create();
  group->setCascadeOpacityEnabled(true);
  group->setPosition(900, 150);
  group->addChild(LayerColor::create({240, 240, 240, 255}, 120, 80));
  group->addChild(Label::create(f.assets, "Table 7", 24));
  root.addChild(group);
}

struct SceneCase {
  std::string name;
  std::function<void(WidgetsFixture&, Node&)> build;
};

std::vector<SceneCase> exampleScenes() {
  std::vector<SceneCase> scenes = {{"every kind of clip", buildClipScene}};
  for (const char* path :
       {"rloading/update.csb", "rloading/rfailedtoload.csb", "rcommon/newPopup/popupMiddleNew.csb",
        "rcommon/newPopup/popupLittleNew.csb", "rcommon/rkeyboard/rkeyboard_s.csb",
        "rcommon/rkeyboard/rkeyboard_s_portait.csb", "rcommon/pmd/pmdPanel.csb"}) {
    scenes.push_back({path, [path](WidgetsFixture& f, Node& root) {
                        LayoutReader reader(f.assets);
                        Node::Ptr layout = reader.createNode(path);
                        ASSERT_TRUE(layout) << path;
                        root.addChild(layout);
                      }});
  }
  return scenes;
}

// Every way a node changes what is shown, one per frame, on a node picked
// through the tree among those it fits.
struct Change {
  const char* what;
  std::function<void(Node&, Node& root, int frame)> apply;
  std::function<bool(const Node&)> fits = [](const Node& n) { return n.getParent() != nullptr; };
};

bool isText(const Node& n) {
  return dynamic_cast<const Label*>(&n) || dynamic_cast<const Text*>(&n);
}

// Drawn below a sibling: raising it changes what covers what.
bool isBelowASibling(const Node& n) {
  return n.getParent() && n.getParent()->getChildren().back().get() != &n;
}

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"moves", [](Node& n, Node&, int) { n.setPosition(n.getPosition() + Vec2(9, -5)); }},
      {"fades", [](Node& n, Node&, int) { n.setOpacity(n.getOpacity() == 255 ? 100 : 255); }},
      {"hides or shows", [](Node& n, Node&, int) { n.setVisible(!n.isVisible()); }},
      {"goes on top",
       [](Node& n, Node&, int) {
         n.setLocalZOrder(n.getParent()->getChildren().back()->getLocalZOrder() + 1);
       },
       isBelowASibling},
      {"grows", [](Node& n, Node&, int) { n.setScale(n.getScaleX() * 1.2f, n.getScaleY() * 1.2f); }},
      {"turns", [](Node& n, Node&, int) { n.setRotation(n.getRotation() + 12); }},
      {"recolours",
       [](Node& n, Node&, int) {
         n.setColor({200, 90, 40});
       }},
      {"relabels",
       [](Node& n, Node&, int frame) {
         if (auto* label = dynamic_cast<Label*>(&n)) label->setString("changed " + std::to_string(frame));
         if (auto* text = dynamic_cast<Text*>(&n)) text->setString(std::to_string(frame) + " left");
       },
       isText},
      {"moves to another parent",
       [](Node& n, Node& root, int) {
         if (&n == &root || !n.getParent()) return;
         Node::Ptr self = n.shared_from_this();
         n.removeFromParent(false);
         root.addChild(self);
       }},
      {"appears",
       [](Node& n, Node&, int) {
         n.addChild(LayerColor::create({255, 0, 255, 160}, 30, 20));
       }},
      {"disappears",
       [](Node& n, Node& root, int) {
         if (&n != &root && n.getParent()) n.removeFromParent();
       }},
  };
  return all;
}

std::vector<Node*> nodesOf(Node& root) {
  std::vector<Node*> out{&root};
  for (std::size_t i = 0; i < out.size(); ++i)
    for (const Node::Ptr& child : out[i]->getChildren()) out.push_back(child.get());
  return out;
}

// One way of drawing a kept frame: the renderer with damage tracking on or
// off, or the software renderer.
struct Frames {
  std::function<FrameDamage::Outcome(Node&)> draw;
  std::function<TexturePtr()> pixels;
};

Frames gpuFrames(Renderer& renderer, bool tracking, Size design) {
  renderer.setDamageTracking(tracking);
  return {
      [&renderer, design](Node& root) { return renderer.drawKept(root, design, kArea, kWindowW, kWindowH); },
      [&renderer] { return renderer.readKept(); }};
}

struct SoftwareFrames {
  SoftwareRenderer renderer;
  FrameDamage damage;
  TexturePtr kept = Texture::blank(kWindowW, kWindowH, "kept");
  bool tracking = true;

  Frames frames(Size design) {
    return {[this, design](Node& root) {
              SoftwareCanvas canvas(kept->surface());
              ClipRegion area;
              area.box = {kArea.x0, kWindowH - kArea.y1, kArea.x1, kWindowH - kArea.y0};
              canvas.pushClip(area);
              if (!tracking) damage.forget();
              const float sx = static_cast<float>(kArea.x1 - kArea.x0) / design.width;
              const float sy = static_cast<float>(kArea.y1 - kArea.y0) / design.height;
              return renderer.drawKept(
                  canvas, root, {sx, 0, 0, sy, static_cast<float>(kArea.x0), static_cast<float>(kArea.y0)},
                  {0, 0, 0, 255}, damage);
            },
            [this] { return kept; }};
  }
};

int differingPixels(const Texture& a, const Texture& b) {
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = static_cast<const std::uint8_t*>(a.surface()->pixels) + y * a.surface()->pitch;
    const auto* rb = static_cast<const std::uint8_t*>(b.surface()->pixels) + y * b.surface()->pitch;
    for (int x = 0; x < a.width(); ++x) differ += std::memcmp(ra + 4 * x, rb + 4 * x, 4) != 0;
  }
  return differ;
}

// Steps `frames` frames of the scene, a change a frame (every third frame
// none, and the marquee, if any, scrolling), drawing it both ways and
// comparing; counts in `partial` the frames the tracked way drew in part.
void compareFrames(WidgetsFixture& f, const std::string& scene, Frames tracked, Frames whole, int frames,
                   int& partial) {
  partial = 0;
  Node& root = *f.scene;
  for (int frame = 0; frame < frames; ++frame) {
    for (Node* n : nodesOf(root))
      if (n->getName() == "marquee") n->setPositionX(n->getPositionX() - 4);
    std::string what = "nothing";
    if (frame % 3 != 2) {
      const std::vector<Node*> nodes = nodesOf(root);
      const Change& change = changes()[static_cast<std::size_t>(frame) % changes().size()];
      const std::size_t start = static_cast<std::size_t>(frame) * 7919 + 1;
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node& target = *nodes[(start + i) % nodes.size()];
        if (!change.fits(target)) continue;
        change.apply(target, root, frame);
        what = change.what;
        break;
      }
    }
    f.director.step(kFrame);
    const FrameDamage::Outcome outcome = tracked.draw(root);
    whole.draw(root);
    if (!outcome.whole && !outcome.box.empty()) ++partial;
    TexturePtr a = tracked.pixels(), b = whole.pixels();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(differingPixels(*a, *b), 0) << scene << ", frame " << frame << ": a node " << what;
  }
}

TEST(DamageFrames, EveryExampleSceneLooksTheSameWithDamageTrackingOnAndOff) {
  for (const SceneCase& scene : exampleScenes()) {
    WidgetsFixture f;
    scene.build(f, *f.scene);
    Renderer trackedRenderer, wholeRenderer;
    const Size design = f.director.getWinSize();
    int partial = 0;
    compareFrames(f, scene.name, gpuFrames(trackedRenderer, true, design),
                  gpuFrames(wholeRenderer, false, design), 40, partial);
    if (HasFatalFailure()) return;
    // Many frames changed only a part: the test is about those.
    EXPECT_GE(partial, 5) << scene.name;
  }
}

TEST(DamageFrames, TheSoftwareCanvasRedrawsInPartWhatItWouldDrawWhole) {
  for (const SceneCase& scene : exampleScenes()) {
    WidgetsFixture f;
    scene.build(f, *f.scene);
    SoftwareFrames tracked, whole;
    whole.tracking = false;
    const Size design = f.director.getWinSize();
    int partial = 0;
    compareFrames(f, scene.name, tracked.frames(design), whole.frames(design), 40, partial);
    if (HasFatalFailure()) return;
    EXPECT_GE(partial, 5) << scene.name;
  }
}

}  // namespace
}  // namespace felt
