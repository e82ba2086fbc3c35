/*
 * Builds node trees from shipped and hand-written layouts and checks what comes out: nodes found
 * by name, their types and properties, the timeline that belongs to them, and the lines logged. A
 * test wraps the fixture's assets in a LayoutReader and asks for a tree by file name or from text.
 * The timeline tests first add the root to the running scene and run the timeline as an action,
 * because the director's steps are what move it forward. Faults are judged by the fixture's log as
 * well as by the returned layout.
 */
#include "engine/layout/layout_reader.h"

#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_bmfont.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

// Searches depth first and tests a node before its children, so the root itself can match, and the
// first of several nodes with the same name wins. A null root comes straight back as null, which
// the callers' assertions then catch.
Node* find(Node* root, const std::string& name) {
  if (!root || root->getName() == name) return root;
  for (const auto& c : root->getChildren())
    if (Node* n = find(c.get(), name)) return n;
  return nullptr;
}

struct ShippedLayout {
  std::string path;
  std::vector<std::string> names;
};

TEST(LayoutReader, EveryShippedLayoutLoadsWithTheNodesTheShellLooksUp) {
  const std::vector<std::string> keys = {"number_0", "number_1", "number_2",   "number_3",
                                         "number_4", "number_5", "number_6",   "number_7",
                                         "number_8", "number_9", "number_del", "Image_bg"};
  const std::vector<std::string> popup = {"Image_title", "Text_content", "ScrollView_content", "Button_close",
                                          "Image_bg",    "btn_left",     "btn_right",          "btn_middle"};
  const std::vector<ShippedLayout> layouts = {
      {"rloading/update.csb", {"slider_update", "Label_progress"}},
      {"rloading/rfailedtoload.csb", {"Text_link", "Button_link"}},
      {"rcommon/newPopup/popupMiddleNew.csb", popup},
      {"rcommon/newPopup/popupLittleNew.csb", popup},
      {"rcommon/rkeyboard/rkeyboard_s.csb", keys},
      {"rcommon/rkeyboard/rkeyboard_s_portait.csb", keys},
      {"rcommon/pmd/pmdPanel.csb", {"Panel_pmd", "Text_pmd"}},
  };
  WidgetsFixture f;
  LayoutReader reader(f.assets);
  for (const auto& l : layouts) {
    Node::Ptr root = reader.createNode(l.path);
    ASSERT_TRUE(root) << l.path;
    for (const auto& name : l.names) EXPECT_TRUE(find(root.get(), name)) << l.path << " lacks " << name;
  }
  // gtest evaluates the streamed operand just when the expectation fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(f.log.lines.empty()) << f.log.lines.front();
}

TEST(LayoutReader, NodesGetTheirTypesAndProperties) {
  WidgetsFixture f;
  LayoutReader reader(f.assets);
  Node::Ptr popup = reader.createNode("rcommon/newPopup/popupMiddleNew.csb");
  ASSERT_TRUE(popup);
  for (const char* slot : {"btn_left", "btn_right", "btn_middle"}) {
    auto* button = dynamic_cast<Button*>(find(popup.get(), slot));
    ASSERT_TRUE(button) << slot;
    EXPECT_TRUE(button->isTouchEnabled());
    // The word is looked up on the button itself: all three slots have a child of this name, and a
    // search from the popup would stop at the first one.
    auto* word = dynamic_cast<TextBMFont*>(button->getChildByName("BMFont_word"));
    ASSERT_TRUE(word) << slot;
    EXPECT_GT(word->getContentSize().width, 0);
  }
  // The loop above has already asserted that btn_right is a Button, so this cast can be
  // dereferenced without a check.
  EXPECT_EQ(dynamic_cast<Button*>(find(popup.get(), "btn_right"))->getNormalFile(),
            "rcommon/newPopup/ui_button_no.png");
  auto* scroll = dynamic_cast<ScrollView*>(find(popup.get(), "ScrollView_content"));
  ASSERT_TRUE(scroll);
  EXPECT_FALSE(scroll->isVisible());
  EXPECT_EQ(popup->getContentSize(), Size(760, 480));

  Node::Ptr update = reader.createNode("rloading/update.csb");
  auto* bar = dynamic_cast<LoadingBar*>(find(update.get(), "slider_update"));
  ASSERT_TRUE(bar);
  // A percentage above the range is clamped, not refused: 140 reads back as 100.
  bar->setPercent(140);
  EXPECT_EQ(bar->getPercent(), 100);
  auto* progress = dynamic_cast<Text*>(find(update.get(), "Label_progress"));
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->getString(), "0%");
  auto* bg = dynamic_cast<ImageView*>(find(update.get(), "Image_bg"));
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->getContentSize(), Size(1334, 750));
}

TEST(LayoutReader, TimelinePlaysNamedAnimationAndReportsFrameEvents) {
  WidgetsFixture f;
  LayoutReader reader(f.assets);
  CSLayout popup = reader.load("rcommon/newPopup/popupMiddleNew.csb");
  ASSERT_TRUE(popup.root && popup.timeline);
  f.scene->addChild(popup.root);
  popup.root->runAction(popup.timeline);
  std::vector<std::string> events;
  popup.timeline->setFrameEventCallFunc([&](const std::string& e, int) { events.push_back(e); });
  // An unknown animation name gives false and does not keep the timeline from playing a known one
  // afterwards.
  EXPECT_FALSE(popup.timeline->play("missing", false));
  ASSERT_TRUE(popup.timeline->play("show", false));
  Node* bg = find(popup.root.get(), "Image_bg");
  // After one frame the fade is still below half. The 20 further frames carry it past its end,
  // where it has reached full opacity, raised its event once and stopped, since it was not asked
  // to loop.
  f.director.step(1.0f / 60);
  EXPECT_LT(bg->getOpacity(), 128);
  for (int i = 0; i < 20; ++i) f.director.step(1.0f / 60);
  EXPECT_EQ(bg->getOpacity(), 255);
  EXPECT_EQ(events, std::vector<std::string>{"shown"});
  EXPECT_FALSE(popup.timeline->isPlaying());
}

TEST(LayoutReader, LoopingTimelineStartsOverAndReportsEachEnd) {
  WidgetsFixture f;
  LayoutReader reader(f.assets);
  CSLayout popup = reader.load("rcommon/newPopup/popupLittleNew.csb");
  ASSERT_TRUE(popup.timeline);
  f.scene->addChild(popup.root);
  popup.root->runAction(popup.timeline);
  int ends = 0;
  popup.timeline->setLastFrameCallFunc([&] { ++ends; });
  popup.timeline->play("show", true);
  // 40 frames hold three whole passes, the third ending at frame 36, and 4 frames of a fourth.
  // That gives three end calls and a timeline that is still playing.
  for (int i = 0; i < 40; ++i) f.director.step(1.0f / 60);  // 12 frames per pass
  EXPECT_EQ(ends, 3);
  EXPECT_TRUE(popup.timeline->isPlaying());
}

TEST(LayoutReader, BadFilesGiveNothingAndOneLine) {
  struct Case {
    std::string content;  // "" means the file does not exist
    std::string line;
  };
  // The expected messages trace the path to the fault, with a node's name in parentheses and
  // nothing between them when it has none. An unnamed root whose first child is called g therefore
  // reads root().children[0](g).
  const std::vector<Case> cases = {
      {"", "layout not found: bad.csb"},
      {"\x08\x01csb binary", "layout is not JSON: bad.csb"},
      {"[1, 2]", "layout is malformed: bad.csb (no root)"},
      {R"({"root": {"type": "Node", "position": "middle"}})",
       "layout is malformed: bad.csb (root().position must be [number, number])"},
      {R"({"root": {"type": "Node", "children": [{"type": "Gizmo", "name": "g"}]}})",
       "layout is malformed: bad.csb (root().children[0](g): unknown node type Gizmo)"},
      {R"({"root": {"type": "Text", "name": "t", "fontSize": "big"}})",
       "layout is malformed: bad.csb (root(t).fontSize must be a number)"},
      {R"({"root": {"type": "Node", "children": {"a": 1}}})",
       "layout is malformed: bad.csb (root().children must be a list)"},
      {R"({"root": {"type": "Node"}, "animation": {"timelines": [{"node": "x"}]}})",
       "layout is malformed: bad.csb (animation.timelines entries need node, property, frames)"},
  };
  for (const auto& c : cases) {
    // A fixture per case gives each its own log and directory, so a bad.csb written for one case
    // cannot be found by another, and the comparison below can demand exactly one line.
    WidgetsFixture f;
    f.files.addSearchPath(f.dir.dir(), true);
    if (!c.content.empty()) f.dir.write("bad.csb", c.content);
    LayoutReader reader(f.assets);
    EXPECT_FALSE(reader.load("bad.csb").root) << c.line;
    EXPECT_EQ(f.log.lines, std::vector<std::string>{c.line});
  }
}

TEST(LayoutReader, HostileNumbersLoadAndRenderWithoutFault) {
  WidgetsFixture f;
  LayoutReader reader(f.assets);
  // The numbers sit at or past the edges of the types they may end up in: 1e300 and 1e40 fit a
  // double but not a float, 3e38 is just under the largest float, and none of the huge ones fits
  // an int. Negative insets and a zero scale are mixed in.
  CSLayout l = reader.loadFromText(R"({"root": {"type": "Node", "zOrder": 1e300, "tag": -1e300, "children": [
      {"type": "Text", "name": "t", "text": "hi", "fontSize": 1e12, "position": [1e30, -1e30]},
      {"type": "ImageView", "name": "i", "image": "Common/transparent.png", "scale9": true,
       "size": [1e30, 1e30], "capInsets": [1e30, -5, 3e38, 1]},
      {"type": "LoadingBar", "name": "b", "image": "rloading/update_bar.png", "percent": 1e30,
       "scale": [1e30, 0]}]},
    "animation": {"duration": 1e40, "animations": [{"name": "a", "start": -1e40, "end": 1e40}]}})",
                                   "hostile.csb");
  ASSERT_TRUE(l.root);
  f.scene->addChild(l.root);
  Renderer renderer;
  // Rendering pushes the sizes, insets and scales through the drawing code too. It is enough that
  // a texture comes back; its pixels are not judged.
  EXPECT_TRUE(renderer.renderToTexture(*f.scene, 64, 64));
  // Of all these values just the font size is reported. The line shows 1000000000 where the layout
  // says 1e12, so the size has been bounded before it is printed.
  EXPECT_EQ(f.log.lines, std::vector<std::string>{"font size out of range: 1000000000"});
}

TEST(LayoutReader, MissingImageIsReportedButTheTreeKeepsItsNodes) {
  WidgetsFixture f;
  LayoutReader reader(f.assets);
  CSLayout l = reader.loadFromText(
      R"({"root": {"type": "Node", "children": [{"type": "ImageView", "name": "Image_x", "image": "no/such.png"}]}})",
      "x.csb");
  ASSERT_TRUE(l.root);
  // The node stays findable by name without its image, so code that looks it up still gets a node.
  EXPECT_TRUE(l.root->getChildByName("Image_x"));
  EXPECT_EQ(f.log.lines, std::vector<std::string>{"image not found: no/such.png"});
}

}  // namespace
}  // namespace felt
