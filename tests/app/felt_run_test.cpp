#include "app/felt_run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/json.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

std::vector<Value> traceLines(const std::string& text) {
  std::vector<Value> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    auto v = parseJson(line);
    if (v) lines.push_back(*v);
  }
  return lines;
}

TEST(FeltRun, HeadlessRunWritesATraceAndEndsCleanly) {
  test::TempDir dir;
  std::ostringstream out, err;
  int rc = runFelt({"--writable-dir", dir.file("w"), "--trace", dir.file("trace.jsonl"), "--frames", "5",
                    "--settings", dir.file("missing.json")},
                   out, err);
  EXPECT_EQ(rc, 0);
  // A missing settings file is reported once and the defaults are used.
  EXPECT_NE(err.str().find("missing.json"), std::string::npos);
  auto lines = traceLines(dir.read("trace.jsonl"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].get("kind").asText(), "scene");
  EXPECT_EQ(lines[0].get("name").asText(), "FirstScene");
  EXPECT_TRUE(lines[0].get("t").isNumber());
}

TEST(FeltRun, BadSettingsFileGivesDefaultsNotAFailure) {
  test::TempDir dir;
  dir.write("bad.json", "{ not json");
  std::ostringstream out, err;
  EXPECT_EQ(runFelt({"--writable-dir", dir.file("w"), "--settings", dir.file("bad.json"), "--frames", "1"},
                    out, err),
            0);
  EXPECT_NE(err.str().find("not a JSON object"), std::string::npos);
}

TEST(FeltRun, HelpAndBadCommandLines) {
  std::ostringstream out, err;
  EXPECT_EQ(runFelt({"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("--trace"), std::string::npos);
  EXPECT_EQ(runFelt({"--frames", "x"}, out, err), 2);
}

}  // namespace
}  // namespace felt
