/*
 * Buys tickets at a treasure table, then runs its clock up to a draw, checking gold, numbers and
 * records. The player must have entered before he can buy, and both purchases and winnings change
 * the gold variable the test passes in.
 */
#include "devserver/treasure_table.h"

#include <gtest/gtest.h>

#include <string>

namespace felt::devserver {
namespace {

using Table = TreasureTable;

TEST(TreasureTable, TicketsAreSoldByTheRoomsRules) {
  Table table(10, 1);
  std::int64_t gold = 100;
  EXPECT_EQ(table.buy(1, 1, gold).get("Ret").asInteger(), Table::kInvalid) << "not in the room";
  table.enter({10001, "Guest", ""}, 0);
  struct Case {
    std::int32_t room, count;
    std::int64_t ret;
  };
  // The cases share one table and run in order. Asking for 61 is refused as sold out although his
  // 70 gold could not pay for them either, so stock is checked before gold. The two sales, 3 and 2
  // tickets at 10 each, leave 50.
  for (const Case& c : {Case{1, 3, 0}, Case{9, 1, Table::kInvalid}, Case{1, 0, Table::kInvalid},
                        Case{1, 61, Table::kSoldOut}, Case{2, 1, Table::kNotEnoughGold}, Case{1, 2, 0}}) {
    EXPECT_EQ(table.buy(c.room, c.count, gold).get("Ret").asInteger(), c.ret) << c.room << " " << c.count;
  }
  EXPECT_EQ(gold, 50);
  const Value numbers = table.ticketNumbers(1).get("Numbers");
  EXPECT_EQ(numbers.asTable()->length(), 5u);
  EXPECT_EQ(table.query(1, 0).get("MyTickets").asInteger(), 5);
  EXPECT_EQ(table.participants(1).get("Players").asTable()->length(), 1u);
}

// The period's clock runs out: the draw waits, then one sold number wins; a
// new period opens and the records keep the old one.
TEST(TreasureTable, APeriodEndsInADrawOfASoldNumber) {
  Table table(3, 2);
  std::int64_t gold = 1000;
  table.enter({10001, "Guest", ""}, 0);
  table.buy(1, 10, gold);
  bool waited = false;
  const Value* result = nullptr;
  std::vector<TablePush> all;
  // `result` points into `all`, so the loop must stop once it is set: a further push could move
  // the elements.
  for (double now = 0.25; now < 10 && !result; now += 0.25) {
    for (auto& p : table.tick(now, gold)) all.push_back(p);
    for (const auto& p : all) {
      waited = waited ||
               (p.message == "Desk2TreasureSrvPushResultTimeout" && p.body.get("ProductID").asInteger() == 1);
      if (p.message == "Desk2TreasureSrvPushResult" && p.body.get("ProductID").asInteger() == 1)
        result = &p.body;
    }
  }
  ASSERT_TRUE(waited);
  ASSERT_NE(result, nullptr);
  const auto number = result->get("WinNumber").asInteger();
  EXPECT_GE(number, 1);
  // He buys first and holds numbers 1 to 10. The draw decides whether one of them wins, and the
  // checks fit either outcome: 1400 gold if it does, 900 if not.
  const bool mine = number <= 10;
  EXPECT_EQ(result->get("WinnerUserID").asInteger() == 10001, mine);
  EXPECT_EQ(gold, 1000 - 100 + (mine ? 500 : 0));
  EXPECT_EQ(table.query(1, 10).get("Period").asInteger(), 2);
  const Value records = table.pastRecords(1).get("Records");
  ASSERT_EQ(records.asTable()->length(), 1u);
  EXPECT_EQ(records.get(Value(1)).get("WinNumber").asInteger(), number);
  EXPECT_EQ(table.playerRecords().get("Records").get(Value(1)).get("Tickets").asInteger(), 10);
}

}  // namespace
}  // namespace felt::devserver
