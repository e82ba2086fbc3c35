/*
 * Checks ProbufParseLib, which fills the fields missing from a decoded message with explicit
 * defaults, working in place on the table it is given. The tests look at its table of field names,
 * at filling through nested messages and lists, and at the warning for a type it has no row for.
 * Both the filling and the warning depend on the logging switch passed in at construction.
 */
#include "net/probuf_parse_lib.h"

#include <gtest/gtest.h>

#include "codec_fixture.h"

namespace felt {
namespace {

// The lambda reads loggingOn through this at call time, so a test can flip the switch after lib is
// built. It also ties lib to this object's address, so a ParseLib must not be copied or moved.
struct ParseLib {
  test::ShippedCodec shipped;
  test::CollectedLines log;
  bool loggingOn = true;
  ProbufParseLib lib{shipped.codec, log, [this] { return loggingOn; }};
};

TEST(ProbufParseLib, FieldNameTableHasTheKnownRowsInOrder) {
  ParseLib p;
  const std::vector<std::pair<const char*, std::vector<const char*>>> rows = {
      {"ServerHeartBeatAck", {"RetCode"}},
      {"WatchHeartBeatAck", {"RetCode", "Data", "ProcessID"}},
      {"Client2SrvHeartBeatAck", {"RetCode", "UserID"}},
      {"UserInfo", {"UserID", "NickName", "HeaderURL", "GoldCoin", "Diamond", "Sex"}},
      {"PlayerInfo",
       {"UserID", "NickName", "HeaderURL", "Chip", "Diamond", "Sex", "SeatNo", "FrontConnID", "PlayStatus",
        "SofaStatus"}},
      {"PorkerProudct", {"PID", "Mode", "SB", "BB", "Carry"}},
      {"UserBank", {"GoldCoin", "Diamond"}},
      {"GamerSrvRegisterDeskAck", {"Res", "GameID", "SrvID"}},
      {"ProxySrvRegisterDeskAck", {"Res", "GameID", "ProductID", "SrvID"}},
      {"DeskToGameSrvCreatDeskAck", {"Res", "DeskNo", "GameID"}},
      {"DeskToGameSrvPlayerArriveAck",
       {"Res", "UserID", "NewPlayerID", "DeskPlayer", "DeskNo", "GameID", "ProductID", "GameRule"}},
      {"DeskToGameSrvPlayerLeaveAck", {"Res", "DeskNo", "UserID", "SeatNo"}},
      {"DeskToGameSrvPlayerSitDownAck", {"Res", "DeskNo", "UserID", "SeatNo"}},
      {"DeskToGameSrvPlayerStandUpAck", {"Res", "DeskNo", "UserID", "SeatNo"}},
  };
  const Value lib = p.lib.baseMsgLib();
  for (const auto& [type, fields] : rows) {
    const Value row = lib[type];
    ASSERT_TRUE(row.isTable()) << type;
    // The size check catches extra fields, which the loop below would not notice. Positions count
    // from 1: in UserBank, GoldCoin is 1 and Diamond is 2.
    EXPECT_EQ(row.asTable()->size(), fields.size()) << type;
    for (std::size_t i = 0; i < fields.size(); ++i)
      EXPECT_EQ(row[fields[i]], Value(i + 1)) << type << "." << fields[i];
  }
}

TEST(ProbufParseLib, MakesAbsentFieldsExplicitDownNestedMessagesAndLists) {
  ParseLib p;
  Value player = Value::table();
  player.set("NickName", "Asha");
  Value arrive = Value::table();
  arrive.set("Res", 3);
  arrive.set("DeskPlayer", Value::list({player}));
  p.lib.parseProbufMsg(arrive, "DeskToGameSrvPlayerArriveAck");
  EXPECT_EQ(arrive["Res"], Value(3));
  EXPECT_EQ(arrive["GameRule"], Value(""));
  // Tables are shared, so the player put into the DeskPlayer list is the same table as this
  // handle, and defaults filled in through arrive are visible here.
  EXPECT_EQ(player["NickName"], Value("Asha"));
  EXPECT_EQ(player["SofaStatus"], Value(0));

  Value login = Value::table();
  login.set("userInfo", Value::table());
  p.lib.parseProbufMsg(login, "Client2ProxyAckLogin");
  EXPECT_EQ(login["userInfo"]["GoldCoin"], Value(0));
  EXPECT_EQ(login["FirstTime"], Value(false));
  EXPECT_TRUE(p.log.lines.empty());
}

TEST(ProbufParseLib, DoesNothingWhenLoggingIsOff) {
  ParseLib p;
  p.loggingOn = false;
  Value message = Value::table();
  p.lib.parseProbufMsg(message, "UserInfo");
  // An unknown type is passed as well, to show that the switch also silences the warning.
  p.lib.parseProbufMsg(message, "NoSuchMessage");
  EXPECT_TRUE(message.asTable()->empty());
  EXPECT_TRUE(p.log.lines.empty());
}

TEST(ProbufParseLib, WarnsAboutATypeWithoutARow) {
  ParseLib p;
  Value message = Value::table();
  message.set("x", 1);
  p.lib.parseProbufMsg(message, "NoSuchMessage");
  // The warning takes two log lines, the text ending in the type name and then an empty one. The
  // message itself keeps its single member.
  ASSERT_EQ(p.log.lines.size(), 2u);
  EXPECT_EQ(p.log.lines[0],
            "@@@@@@ >>> 警告！！！ 不能保证字段是否缺失, 未配置自动解析包体名称:NoSuchMessage");
  EXPECT_EQ(p.log.lines[1], "");
  EXPECT_EQ(message.asTable()->size(), 1u);
}

}  // namespace
}  // namespace felt
