// Inputs that once crashed a parser of outside data, replayed through the
// same entry points: each now gives a defined result.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/json.h"
#include "engine/cache/assets.h"
#include "engine/layout/layout_reader.h"
#include "platform/file_utils.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "ui/string_handle.h"
#include "update/module_manifest.h"

namespace felt {
namespace {

// A count of zero or less gives an empty string, which nestedNodes relies on for a single level.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A depth of 2 gives [[]], so the innermost list is empty and the depth equals the number of
// opening brackets.
std::string nestedArrays(int depth) {
  return repeat("[", depth) + repeat("]", depth);
}

struct JsonCase {
  const char* what;
  std::string text;
  bool parses;
};

TEST(FuzzRegressions, JsonNestingIsCappedAt512LevelsWithAReason) {
  // The pair 512 and 513 fixes the limit exactly. The last two cases put 1000 or more brackets
  // inside a string, where they must not count, even after an escaped quote that a careless scan
  // would take for the string's end.
  const std::vector<JsonCase> cases = {
      {"arrays 200000 deep", nestedArrays(200000), false},
      {"objects 100000 deep", repeat("{\"a\":", 100000) + "1" + repeat("}", 100000), false},
      {"arrays 512 deep", nestedArrays(512), true},
      {"arrays 513 deep", nestedArrays(513), false},
      {"brackets inside a text do not count", "[\"" + repeat("[{", 1000) + "\"]", true},
      {"an escaped quote does not end the text", "[\"\\\"" + repeat("[", 1000) + "\"]", true},
  };
  for (const JsonCase& c : cases) {
    // Declared inside the loop, so a reason left by one case cannot satisfy the next.
    std::string error;
    std::optional<Value> value = parseJson(c.text, &error);
    EXPECT_EQ(value.has_value(), c.parses) << c.what;
    if (!c.parses) {
      EXPECT_EQ(error, "JSON nested deeper than 512 levels") << c.what;
    }
  }
}

TEST(FuzzRegressions, AVersionFileNestedTooDeepIsRefused) {
  std::string error;
  EXPECT_FALSE(parseModuleManifest("{\"module\":" + nestedArrays(200000) + "}", &error));
  // The caller gets the manifest's own general message here, not the JSON reader's text about
  // nesting.
  EXPECT_EQ(error, "version file is not a JSON object");
}

struct CutCase {
  const char* what;
  std::string label;
  int limit;
  std::string expected;
};

TEST(FuzzRegressions, ADisplayNameCutNeverLeavesHalfAFourByteCharacter) {
  // "\U0001F600" is four bytes: F0 9F 98 80.
  const std::vector<CutCase> cases = {
      {"limit on its last byte", "ab\U0001F600c", 6, "ab..."},
      {"limit on its third byte", "ab\U0001F600c", 5, "ab..."},
      {"limit on its second byte", "ab\U0001F600c", 4, "ab..."},
      {"two of them, limit on the second's last byte", "\U0001F600\U0001F600x", 8, "\U0001F600..."},
  };
  for (const CutCase& c : cases) EXPECT_EQ(stringHandle(c.label, c.limit), c.expected) << c.what;
}

std::string shippedResources() {
  return (std::filesystem::path(FELT_SOURCE_DIR) / "res").string() + "/";
}

// The shipped resources behind a layout reader, as scenes use it.
class HostileLayout : public ::testing::Test {
 protected:
  CSLayout load(const std::string& text) {
    // Clears the lines of earlier loads, so a test can call this in a loop and judge each layout
    // by its own log.
    log.lines.clear();
    return reader.loadFromText(text, "fuzzed.csb");
  }

  // The order of these members matters: each is built from ones declared above it, from the
  // directory through the file utilities and assets to the reader, and they are destroyed in
  // reverse.
  test::TempDir dir;
  FileUtils files{shippedResources(), dir.dir()};
  test::RecordingSink log;
  Assets assets{files, log};
  LayoutReader reader{assets};
};

// The count includes the root: levels - 1 nodes that each hold one child, around a leaf without
// children. One level gives just the leaf as root.
std::string nestedNodes(int levels) {
  return "{\"root\":" + repeat("{\"type\":\"Node\",\"children\":[", levels - 1) + "{\"type\":\"Node\"}" +
         repeat("]}", levels - 1) + "}";
}

// The argument is inserted as raw JSON, so it must be a complete value. The tree is a single node,
// which is enough for a timeline to act on.
std::string withAnimation(const std::string& animation) {
  return R"({"root":{"type":"Node","name":"r"},"animation":)" + animation + "}";
}

struct LayoutCase {
  const char* what;
  std::string text;
  std::string logLine;  // "" when the layout loads
};

TEST_F(HostileLayout, GivesNoTreeAndOneLineNamingTheFault) {
  const std::vector<LayoutCase> cases = {
      {"nodes 20000 levels deep", nestedNodes(20000), "nodes nest deeper than 100 levels"},
      {"nodes 100 levels deep", nestedNodes(100), ""},
      {"nodes 101 levels deep", nestedNodes(101), "nodes nest deeper than 100 levels"},
  };
  for (const LayoutCase& c : cases) {
    CSLayout layout = load(c.text);
    if (c.logLine.empty()) {
      EXPECT_TRUE(layout.root) << c.what;
      EXPECT_TRUE(log.lines.empty()) << c.what;
      continue;
    }
    EXPECT_FALSE(layout.root) << c.what;
    ASSERT_EQ(log.lines.size(), 1u) << c.what;
    // Just a part of the line is looked for, so the text around the reason is free to change.
    EXPECT_NE(log.lines[0].find(c.logLine), std::string::npos) << c.what << ": " << log.lines[0];
  }
}

TEST_F(HostileLayout, AFrameRateBeyondAThousandPlaysAtSixty) {
  for (const char* fps : {"1e8", "1e300"}) {
    // The duration of a billion frames keeps the one-second step from reaching the end and
    // wrapping, which would hide the frame rate.
    CSLayout layout = load(withAnimation(R"({"fps":)" + std::string(fps) + R"(,"duration":1000000000})"));
    ASSERT_TRUE(layout.timeline) << fps;
    layout.timeline->startWithTarget(layout.root.get());
    layout.timeline->gotoFrameAndPlay(0, layout.timeline->getDuration(), true);
    layout.timeline->step(1.0f);
    // One second landing on frame 60 shows that the rate in the file was replaced by 60 frames per
    // second.
    EXPECT_EQ(layout.timeline->getCurrentFrame(), 60) << fps;
  }
}

TEST_F(HostileLayout, ExtremeKeysGiveFiniteInterpolationAndAnOpacityInRange) {
  // The step from -3e38 to 3e38 is 6e38, more than a float can hold, so a plain difference of the
  // keys would overflow to infinity. An empty node name addresses the root, which is where the
  // results are read.
  CSLayout layout = load(withAnimation(R"({"duration":20,"timelines":[
      {"node":"","property":"position","frames":[{"frame":2,"value":[-3e38,3e38]},{"frame":12,"value":[3e38,-3e38]}]},
      {"node":"","property":"rotation","frames":[{"frame":0,"value":-3e38},{"frame":10,"value":3e38}]},
      {"node":"","property":"opacity","frames":[{"frame":0,"value":1e300},{"frame":10,"value":-1e300}]}]})"));
  ASSERT_TRUE(layout.timeline);
  layout.timeline->startWithTarget(layout.root.get());
  struct Expect {
    int frame;
    int opacity;  // keys beyond float range are infinities, clamped
  };
  // The frames cover time before the first position key (0), on a key (2 and 10), between keys (5)
  // and after the last one (15). Opacity is 255 on its first key; at 2 and 5 it lies between
  // infinities of opposite sign, which have no meaningful mean, and 0 is the defined result.
  for (const Expect& e : std::vector<Expect>{{0, 255}, {2, 0}, {5, 0}, {10, 0}, {15, 0}}) {
    layout.timeline->gotoFrameAndPause(e.frame);
    const Vec2 p = layout.root->getPosition();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "frame " << e.frame;
    EXPECT_TRUE(std::isfinite(layout.root->getRotation())) << "frame " << e.frame;
    EXPECT_EQ(layout.root->getOpacity(), e.opacity) << "frame " << e.frame;
  }
}

}  // namespace
}  // namespace felt
