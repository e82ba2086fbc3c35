#include "engine/scene_frame_times.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/trace.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

std::vector<Value> rowsOf(const std::string& text) {
  std::vector<Value> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (auto row = parseJson(line)) rows.push_back(*row);
  return rows;
}

TEST(SceneFrameTimes, ReportsTheLongestFrameAroundEachSwitchOnce) {
  test::TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  SceneFrameTimes times;
  // Long frames well before the switch are out of the window; the one just
  // before it (where the next scene is built) is in.
  times.frameEnded(0.200, &trace);
  for (std::size_t i = 0; i < SceneFrameTimes::kBefore; ++i) times.frameEnded(0.004, &trace);
  times.frameEnded(0.045, &trace);
  times.sceneSwitched("UpdateScene", &trace);
  times.frameEnded(0.020, &trace);
  times.frameEnded(0.010, &trace);
  // The next switch cuts the window short.
  times.sceneSwitched("CCLoginScene", &trace);
  for (std::size_t i = 0; i < SceneFrameTimes::kAfter; ++i) times.frameEnded(i == 5 ? 0.0501 : 0.005, &trace);
  // Frames after the window are nobody's.
  times.frameEnded(0.500, &trace);
  for (std::size_t i = 0; i < SceneFrameTimes::kBefore; ++i) times.frameEnded(0.004, &trace);
  times.sceneSwitched("CCMainScene", &trace);
  for (std::size_t i = 0; i < SceneFrameTimes::kAfter; ++i) times.frameEnded(0.006, &trace);
  trace.close();

  const std::vector<Value> rows = rowsOf(dir.read("trace.jsonl"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].get("kind"), Value("scene_frames"));
  EXPECT_EQ(rows[0].get("name"), Value("UpdateScene"));
  EXPECT_EQ(rows[0].get("frames"), Value(2));
  EXPECT_EQ(rows[0].get("longest_ms"), Value(45.0));
  EXPECT_EQ(rows[1].get("name"), Value("CCLoginScene"));
  EXPECT_EQ(rows[1].get("frames"), Value(static_cast<std::int64_t>(SceneFrameTimes::kAfter)));
  EXPECT_EQ(rows[1].get("longest_ms"), Value(50.1));
  EXPECT_EQ(rows[2].get("name"), Value("CCMainScene"));
  EXPECT_EQ(rows[2].get("longest_ms"), Value(6.0));
}

}  // namespace
}  // namespace felt
