/*
 * Builds the demo on a complete UI rig and checks it from two sides: which named children the
 * running scene holds at given moments, and what the trace file says was shown. Scene time moves
 * only when the rig steps frames, so those moments are repeatable.
 */
#include "ui/ui_demo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

std::vector<Value> traceLines(const test::TempDir& dir) {
  std::vector<Value> out;
  std::istringstream in(dir.read("trace.jsonl"));
  for (std::string line; std::getline(in, line);) {
    // A line that does not parse is dropped here and shows up as a missing entry in the caller's
    // comparison.
    if (auto v = parseJson(line)) out.push_back(*v);
  }
  return out;
}

TEST(UiDemo, ShowsEveryViewAndTracesWhatWasShown) {
  test::UiRig rig;
  ASSERT_TRUE(rig.trace.open(rig.writable.file("trace.jsonl")));
  ASSERT_TRUE(buildUiDemo(rig.ui, rig.scene()));
  EXPECT_NE(rig.scene().getChildByName("CommonPopup"), nullptr);
  EXPECT_NE(rig.scene().getChildByName("Message"), nullptr);
  rig.run(1.2);
  EXPECT_NE(rig.scene().getChildByName("Keyboard"), nullptr);
  EXPECT_NE(rig.scene().getChildByName("CCLoadingTipsView"), nullptr);
  // The loading view must be up after 72 frames and gone 90 frames later.
  rig.run(1.5);
  EXPECT_EQ(rig.scene().getChildByName("CCLoadingTipsView"), nullptr);

  std::vector<std::string> seen;
  rig.trace.flush();
  for (const Value& line : traceLines(rig.writable)) {
    std::string entry = line["kind"].asText();
    // Text that is present but empty still adds its colon, hence "loading::remove" below.
    if (line["text"].isText()) entry += ":" + line["text"].asText();
    if (line["state"].isText()) entry += ":" + line["state"].asText();
    seen.push_back(entry);
  }
  EXPECT_EQ(
      seen,
      (std::vector<std::string>{
          "popup:Welcome to the table. Popups, toasts, the keypad and the loading overlay are shown here.",
          "toast:Balance updated", "keyboard:show", "loading:Loading:show", "loading::remove"}));
}

TEST(UiDemo, RefusesASceneThatIsNotRunning) {
  test::UiRig rig;
  Scene::Ptr other = Scene::create("CCDemoScene");
  EXPECT_FALSE(buildUiDemo(rig.ui, *other));
  EXPECT_EQ(rig.log.lines.back(), "ui demo: the scene is not running");
  EXPECT_EQ(other->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace felt
