/*
 * Counts the rows on disk while a Trace is in use, to pin down when emitted rows are written: at a
 * flush, at close or destruction, or earlier when many pile up.
 */
#include "base/trace.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace felt {
namespace {

// Each row ends in a newline, so a row only partly written is not counted.
std::size_t rows(const test::TempDir& dir) {
  const std::string text = dir.read("trace.jsonl");
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A busy frame costs one write, not one per row; nothing is lost at the end.
TEST(Trace, RowsWaitForTheFramesFlushAndTheEndWritesTheRest) {
  test::TempDir dir;
  {
    Trace trace;
    ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
    trace.emit("scene");
    trace.emit("send");
    EXPECT_EQ(0u, rows(dir));
    trace.flush();
    EXPECT_EQ(2u, rows(dir));
    trace.emit("recv");
    trace.close();
    EXPECT_EQ(3u, rows(dir));
  }
  {
    Trace trace;
    ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
    trace.emit("popup");
  }
  // Opening the same path again starts the file afresh: one row, not the earlier three plus one.
  EXPECT_EQ(1u, rows(dir));
  EXPECT_NE(dir.read("trace.jsonl").find(R"("kind":"popup")"), std::string::npos);
}

TEST(Trace, ALargeFrameIsWrittenBeforeItsEnd) {
  test::TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  Value fields = Value::table();
  fields.set("text", std::string(1000, 'x'));
  // Two hundred rows of over 1000 characters exceed 200,000 in all, with no flush called.
  for (int i = 0; i < 200; ++i) trace.emit("log", fields);
  EXPECT_GT(rows(dir), 0u) << "a frame's rows are bounded in memory";
}

}  // namespace
}  // namespace felt
