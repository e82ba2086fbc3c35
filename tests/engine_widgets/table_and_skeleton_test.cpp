/*
 * Drives a table view through its handlers and touches, and a skeleton animation through director
 * steps. The table tests share TableScene, whose handlers read and write its own fields: changing
 * rows takes effect at the next reloadData, while created and touched record what the table asked
 * for and reported. The skeleton tests add the node to the running scene and count frames of 1/60
 * s against the animation's length.
 */
#include <gtest/gtest.h>

#include "engine/widgets/skeleton_animation.h"
#include "engine/widgets/table_view.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

struct TableScene : WidgetsFixture {
  TableView::Ptr table = TableView::create({300, 200});  // five rows of 40 in view
  int rows = 50;
  int created = 0;
  std::vector<int> touched;

  TableScene() {
    table->setPosition(100, 100);
    // The handlers capture this, so they see the current fields and the object must stay where it
    // is while the table can call them.
    table->setNumberOfCellsHandler([this](TableView*) { return rows; });
    table->setCellSizeHandler([](TableView*, int) { return Size(300, 40); });
    table->setCellAtIndexHandler([this](TableView* t, int) {
      auto cell = t->dequeueCell();
      // A new cell is made, and counted, just when the table has none to hand back, so created
      // measures how many cells exist in total.
      if (!cell) ++created, cell = TableViewCell::create();
      return cell;
    });
    table->setCellTouchedHandler([this](TableView*, TableViewCell* c) { touched.push_back(c->getIdx()); });
    scene->addChild(table);
    // Comes after the handlers are set, because it asks them for the count, the sizes and the
    // cells.
    table->reloadData();
  }
};

TEST(TableView, OnlyRowsInViewExistAndScrolledOffRowsAreReused) {
  TableScene s;
  EXPECT_EQ(s.table->numberOfCells(), 50);
  EXPECT_EQ(s.created, 5);
  ASSERT_TRUE(s.table->cellAtIndex(0));
  // Rows 0 to 4 fill the 200-point view, so row 5 is the first without a cell.
  EXPECT_FALSE(s.table->cellAtIndex(5));
  // Row 0 is at the top of the view.
  EXPECT_FLOAT_EQ(s.table->cellAtIndex(0)->convertToWorldSpace({0, 0}).y, 100 + 160);
  // Jumps over the rows between, so the last rows must be served from cells the first ones gave
  // up.
  s.table->jumpToBottom();
  EXPECT_TRUE(s.table->cellAtIndex(49));
  EXPECT_FALSE(s.table->cellAtIndex(0));
  EXPECT_EQ(s.created, 5) << "rows that left the view were dequeued again";
}

TEST(TableView, TapReportsTheRowAndADragDoesNot) {
  TableScene s;
  s.touches().touchBegan(150, 245);  // second row from the top: y 220..260
  s.touches().touchEnded(150, 245);
  s.touches().touchBegan(150, 245);
  // A move of 35 points turns the touch into a drag, so its end reports no row. The list therefore
  // holds just the index 1 from the tap before it.
  s.touches().touchMoved(150, 210);
  s.touches().touchEnded(150, 210);
  EXPECT_EQ(s.touched, std::vector<int>{1});
}

TEST(TableView, HostileCountIsBoundedAndEmptyTableHasNoRows) {
  TableScene s;
  s.rows = -3;
  s.table->reloadData();
  // A negative count becomes 0, and a count of two billion is cut to 100000.
  EXPECT_EQ(s.table->numberOfCells(), 0);
  s.rows = 2000000000;
  s.table->reloadData();
  EXPECT_EQ(s.table->numberOfCells(), 100000);
}

TEST(SkeletonAnimation, LoadingAnimationHasItsDurationAndLoopsWithoutEnding) {
  WidgetsFixture f;
  auto skel = SkeletonAnimation::createWithJsonFile(f.assets, "ranimation/loading/loading.json",
                                                    "ranimation/loading/loading.atlas");
  ASSERT_TRUE(skel);
  EXPECT_FLOAT_EQ(skel->getAnimationDuration("loading"), 1.2f);
  EXPECT_FALSE(skel->setAnimation(0, "nope", true));
  ASSERT_TRUE(skel->setAnimation(0, "loading", true));
  std::vector<int> loops;
  skel->setCompleteListener([&](int, const std::string&, int n) { loops.push_back(n); });
  f.scene->addChild(skel);
  for (int i = 0; i < 150; ++i) f.director.step(1.0f / 60);  // 2.5 s
  // Passes of 1.2 s end at 1.2 and 2.4 s, and the next would end at 3.6 s, beyond the 2.5 s
  // played. The listener's last argument is the number of passes completed so far.
  EXPECT_EQ(loops, (std::vector<int>{1, 2}));
  EXPECT_TRUE(skel->isPlaying());
}

TEST(SkeletonAnimation, OneShotCompletesOnceAtItsDuration) {
  WidgetsFixture f;
  auto skel = SkeletonAnimation::createWithJsonFile(f.assets, "ranimation/loading/loading.json",
                                                    "ranimation/loading/loading.atlas");
  ASSERT_TRUE(skel);
  skel->setAnimation(0, "loading", false);
  int done = 0;
  skel->setCompleteListener([&](int, const std::string& name, int) {
    EXPECT_EQ(name, "loading");
    ++done;
  });
  f.scene->addChild(skel);
  // 70 frames are about 1.17 s, just short of the 1.2 s length. The next 100 bring the total to
  // about 2.83 s, long enough for a second completion if the animation wrongly looped.
  for (int i = 0; i < 70; ++i) f.director.step(1.0f / 60);
  EXPECT_EQ(done, 0);
  for (int i = 0; i < 100; ++i) f.director.step(1.0f / 60);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(skel->isPlaying());
}

TEST(SkeletonAnimation, BadDataFilesGiveNothingAndOneLine) {
  struct Case {
    std::string json;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"", "skeleton could not be loaded: s.json (file not found)"},
      {"{oops", "skeleton could not be loaded: s.json (not JSON)"},
      {R"({"bones": []})", "skeleton could not be loaded: s.json (no bones)"},
      {R"({"bones": [{"name": "a", "parent": "zz"}]})",
       "skeleton could not be loaded: s.json (bone a names no earlier parent)"},
      {R"({"bones": [{"name": "a"}], "animations": {"x": {}}})",
       "skeleton could not be loaded: s.json (animation x has no duration)"},
  };
  for (const auto& c : cases) {
    WidgetsFixture f;
    f.files.addSearchPath(f.dir.dir());
    // Lets the real atlas be found next to the temporary s.json, so the JSON is the one thing
    // wrong in each case.
    f.files.addSearchPath(test::shippedResources());
    if (!c.json.empty()) f.dir.write("s.json", c.json);
    EXPECT_FALSE(
        SkeletonAnimation::createWithJsonFile(f.assets, "s.json", "ranimation/loading/loading.atlas"));
    EXPECT_EQ(f.log.lines, std::vector<std::string>{c.line});
  }
}

}  // namespace
}  // namespace felt
