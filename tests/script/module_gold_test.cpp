#include <gtest/gtest.h>

#include "script_shell.h"

namespace felt {
namespace {

using test::ScriptShell;

// The example lobby shows gold straight from gt and the messages, grouped,
// with no conversion of its own: whole amounts are integers.
TEST(ExampleModules, GoldShowsGroupedFromGtAndMessages) {
  ScriptShell s;
  s.shell().files.addSearchPath(std::string(FELT_SOURCE_DIR) + "/modules/common/", true);
  ASSERT_TRUE(s.run("ui = require('common.ui')")) << s.console();
  s.shell().gt.totalGold = 1234567;
  const struct {
    const char* amount;
    const char* shown;
  } cases[] = {
      {"gt.totalGold", "1,234,567"}, {"1500", "1,500"}, {"-2500", "-2,500"},
      {"'30000'", "30,000"},         {"999", "999"},    {"nil", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s.eval(std::string("ui.formatGold(") + c.amount + ")"), Value(c.shown)) << c.amount;
  }
}

}  // namespace
}  // namespace felt
