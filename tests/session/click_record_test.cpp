/*
 * Checks how clicks are counted per game and product in a JSON record in the user defaults, and
 * how a channel id becomes an index. Each test writes through dealClicksData into its own
 * ClickStore and reads the record back.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "native/analytics.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "session/session_rig.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

TEST(ChannelIndex, DividesByTenThousandWithZeroCountedAsOne) {
  struct Case {
    std::int64_t channelId;
    std::int64_t index;
  } cases[] = {{0, 1}, {10049, 1}, {19999, 1}, {20000, 2}, {29999, 2}, {30001, 3}};
  // 29999 / 10000 gives 2, with no rounding up.
  for (const Case& c : cases) EXPECT_EQ(getChannelIndex(c.channelId), c.index) << c.channelId;
}

struct ClickStore {
  test::TempDir dir;
  test::KeptLines log;
  // One temporary directory serves as both roots.
  FileUtils files{dir.dir(), dir.dir()};
  UserDefault store{files, log};
  ManualClock clock;

  Value record() const { return parseJson(store.getStringForKey(kClicksDataKey)).value_or(Value()); }
};

// Three calls for game 1004, two of them with product 3, give counts of 3 and 2; user and date
// come from the last call.
TEST(ClickRecord, CountsGamesAndProductsAcrossCalls) {
  ClickStore s;
  dealClicksData(s.store, s.clock, s.log, 77, 1004, 3);
  dealClicksData(s.store, s.clock, s.log, 77, 1004, 3);
  s.clock.advance(10.6);
  dealClicksData(s.store, s.clock, s.log, 78, 1004);
  Value r = s.record();
  EXPECT_EQ(r.get("1004").get("number").asInteger(), 3);
  EXPECT_EQ(r.get("1004").get("3").get("number").asInteger(), 2);
  EXPECT_FALSE(r.get("1004").get("-1").isTable());
  EXPECT_EQ(r.get("uid").asInteger(), 78);
  EXPECT_EQ(r.get("date").asInteger(), static_cast<std::int64_t>(ManualClock::kDefaultStart) + 10);
}

TEST(ClickRecord, NilGameCountsNothing) {
  ClickStore s;
  dealClicksData(s.store, s.clock, s.log, 77, Value(), 3);
  EXPECT_FALSE(s.store.hasKey(kClicksDataKey));
}

// The unreadable text is dropped, so counting starts again at 1.
TEST(ClickRecord, AStoredRecordThatIsNotJsonIsReplacedWithOneLogLine) {
  ClickStore s;
  s.store.setStringForKey(kClicksDataKey, "{not json");
  dealClicksData(s.store, s.clock, s.log, 77, 1005);
  EXPECT_EQ(s.record().get("1005").get("number").asInteger(), 1);
  EXPECT_TRUE(s.log.contains("not a JSON object"));
}

}  // namespace
}  // namespace felt
