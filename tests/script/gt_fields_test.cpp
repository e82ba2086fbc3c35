#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/global_state.h"
#include "script/lua_gt_fields.h"
#include "script_shell.h"

namespace felt {
namespace {

using test::ScriptShell;
namespace k = script::gtkind;

// Each check drives one field from C++ and from Lua; `run` asserts in Lua.
struct Checker {
  ScriptShell& s;
  const char* name;

  // A failing Lua assert cannot fail the C++ test by itself; it raises the host's error count.
  // Comparing with the count taken just before keeps one field's failure from being blamed on the
  // fields after it, since they share a shell.
  void lua(const std::string& code) {
    const std::size_t before = s.host().errorCount();
    s.run(code);
    EXPECT_EQ(s.host().errorCount(), before) << name << ": " << code << "\n" << s.console();
  }
  // The value is pasted in as Lua source, so a string brings its own quotes: 'x' is a string, {}
  // an empty table. The pcall keeps the expected error out of the host's count, and the assert
  // wants both a refusal and a message naming the field.
  void refuses(const std::string& value) {
    lua(fmt::format("local ok, e = pcall(function() gt.{} = {} end) assert(not ok and e:find('gt.{}'), e)",
                    name, value, name));
  }

  void operator()(k::Bool, bool& m) {
    // Starting from the opposite of the current value makes both writes real changes: a field that
    // was false becomes true from C++, then false from Lua.
    const bool start = !m;
    m = start;
    lua(fmt::format("assert(gt.{} == {})", name, start));
    lua(fmt::format("gt.{} = {}", name, !start));
    EXPECT_EQ(m, !start) << name;
    refuses("'yes'");
  }
  // math.type is needed because 41 == 41.0 holds in Lua, so equality alone would let a float
  // through. 1.5 has no integer form and must be refused just as a string is.
  template <class Int>
  void integer(Int& m) {
    m = 41;
    lua(fmt::format("assert(gt.{} == 41 and math.type(gt.{}) == 'integer')", name, name));
    lua(fmt::format("gt.{} = 42", name));
    EXPECT_EQ(m, 42) << name;
    refuses("'x'");
    refuses("1.5");
  }
  void operator()(k::Int, int& m) { integer(m); }
  void operator()(k::Int64, std::int64_t& m) { integer(m); }
  void operator()(k::Number, double& m) {
    m = 2.5;
    lua(fmt::format("assert(gt.{} == 2.5)", name));
    lua(fmt::format("gt.{} = 3.5", name));
    EXPECT_EQ(m, 3.5) << name;
    refuses("'x'");
  }
  void operator()(k::Text, std::string& m) {
    m = "from C++";
    lua(fmt::format("assert(gt.{} == 'from C++')", name));
    lua(fmt::format("gt.{} = 'from Lua'", name));
    EXPECT_EQ(m, "from Lua") << name;
    // Lua's own API converts numbers to strings on request, so this fails if the binding accepts
    // whatever converts.
    refuses("5");
  }
  void operator()(k::Scalar, Value& m) {
    m = Value(7);
    lua(fmt::format("assert(gt.{} == 7)", name));
    // A scalar field may change type: the integer 7 gives way to a string.
    lua(fmt::format("gt.{} = 'seven'", name));
    EXPECT_EQ(m, Value("seven")) << name;
    refuses("{}");
  }
  void operator()(k::NumberList, std::vector<double>& m) {
    m = {1, 2};
    // Plain Lua tables are equal only when they are the same table, so a fresh copy on each read
    // would fail v == gt.field.
    lua(fmt::format("local v = gt.{} assert(v == gt.{} and #v == 2 and v[2] == 2)", name, name));
    // Index 3 is one past the end in Lua's counting, so the write must grow the C++ vector from
    // {1, 2} to {1, 2, 9}.
    lua(fmt::format("gt.{}[3] = 9", name));
    EXPECT_EQ(m, (std::vector<double>{1, 2, 9})) << name;
    lua(fmt::format("gt.{} = {{4}}", name));
    EXPECT_EQ(m, (std::vector<double>{4})) << name;
    refuses("'x'");
    // The right container is not enough: the elements are checked too.
    refuses("{'x'}");
  }
  void operator()(k::ScalarList, std::vector<Value>& m) {
    m = {Value(1), Value("two")};
    lua(fmt::format("local v = gt.{} assert(v == gt.{} and #v == 2 and v[2] == 'two')", name, name));
    lua(fmt::format("gt.{}[3] = 3", name));
    EXPECT_EQ(m.size(), 3u) << name;
    refuses("'x'");
  }
  void operator()(k::Table, Value& m) {
    m = Value::table();
    m.set("a", 1);
    lua(fmt::format("local v = gt.{} assert(v == gt.{} and v.a == 1)", name, name));
    lua(fmt::format("gt.{}.b = 2", name));
    EXPECT_EQ(m.get("b"), Value(2)) << name;
    // Doubled braces are fmt's escape, so Lua sees {c = {3}}. The nested list is then read in C++
    // with key 1, as Lua counts.
    lua(fmt::format("gt.{} = {{c = {{3}}}}", name));
    EXPECT_EQ(m.get("c").get(1), Value(3)) << name;
    lua(fmt::format("assert(gt.{}.c[1] == 3 and gt.{}.c == gt.{}.c)", name, name, name));
    refuses("5");
  }
  // Nil in Lua and an empty optional stand for each other, so the field goes from set to empty and
  // back. luaValue must be the Lua source of cppValue, such as 0.5 for 0.5 or a quoted 'v1' for
  // the string v1.
  template <class Opt, class T>
  void optional(Opt& m, T cppValue, const std::string& luaValue, const std::string& wrong) {
    m = cppValue;
    lua(fmt::format("assert(gt.{} == {})", name, luaValue));
    lua(fmt::format("gt.{} = nil", name));
    EXPECT_FALSE(m.has_value()) << name;
    lua(fmt::format("assert(gt.{} == nil) gt.{} = {}", name, name, luaValue));
    EXPECT_EQ(m, cppValue) << name;
    refuses(wrong);
  }
  void operator()(k::OptText, std::optional<std::string>& m) { optional(m, std::string("v1"), "'v1'", "1"); }
  void operator()(k::OptNumber, std::optional<double>& m) { optional(m, 0.5, "0.5", "'x'"); }
  void operator()(k::OptInt64, std::optional<std::int64_t>& m) { optional(m, std::int64_t{9}, "9", "'x'"); }
  void operator()(k::OptBool, std::optional<bool>& m) { optional(m, true, "true", "'x'"); }
  void operator()(k::OptAddress, std::optional<AddressRecord>& m) {
    m = AddressRecord{"1.2.3.4", "80"};
    lua(fmt::format("local v = gt.{} assert(v == gt.{} and v.ip == '1.2.3.4' and v.port == '80')", name,
                    name));
    // The write must land in the record inside the optional and leave it filled, because the next
    // check dereferences m.
    lua(fmt::format("gt.{}.port = '81'", name));
    EXPECT_EQ(m->port, "81") << name;
    lua(fmt::format("gt.{} = nil assert(gt.{} == nil) gt.{} = {{ip = 'h', port = '1'}}", name, name, name));
    EXPECT_EQ(m, (AddressRecord{"h", "1"})) << name;
    refuses("5");
  }
  void operator()(k::ChannelApk, DebugChannelApk& m) {
    m.channelId = 5;
    lua(fmt::format("assert(gt.{}.channelId == 5 and gt.{} == gt.{})", name, name, name));
    lua(fmt::format("gt.{}.appName = 'Edition'", name));
    EXPECT_EQ(m.appName, "Edition") << name;
    refuses("5");
  }
  // A constant field cannot be set up from C++, so the expected numbers are taken from the member
  // itself.
  void operator()(k::ConstSize, const Size& m) {
    lua(fmt::format("assert(gt.{}.width == {} and gt.{}.height == {})", name, m.width, name, m.height));
    refuses("{}");
  }
  void operator()(k::ConstVec2, const Vec2& m) {
    lua(fmt::format("assert(gt.{}.x == {} and gt.{}.y == {})", name, m.x, name, m.y));
    refuses("{}");
  }
  void operator()(k::ConstPlatform, const TargetPlatform&) {
    lua(fmt::format("assert(gt.{} == 1)", name));  // Linux
    refuses("3");
  }
  void operator()(k::ConstScheduler, Scheduler* const&) {
    lua(fmt::format("assert(gt.{} == felt.Director.getInstance():getScheduler())", name));
    refuses("1");
  }
};

TEST(LuaGt, EveryDeclaredFieldBothWaysWithWrongKindsRefused) {
  ScriptShell s;
  GlobalState& gt = s.shell().gt;
// The stringized field is the name used in Lua and gt.field the member itself. A field listed with
// a kind that has no overload in Checker does not compile.
#define FELT_CHECK_FIELD(field, Kind) Checker{s, #field}(k::Kind{}, gt.field);
  FELT_GT_FIELDS(FELT_CHECK_FIELD)
#undef FELT_CHECK_FIELD
}

// rawget skips metamethods and shows what gt itself holds: functions and constant tables are
// there, totalGold is not. GameID reads back like any field, but its value is kept in extra on the
// C++ side.
TEST(LuaGt, FunctionsAndConstantTablesAreRawAndModuleFieldsArePlain) {
  ScriptShell s;
  EXPECT_TRUE(s.run(R"lua(
    assert(rawget(gt, "registerEventListener") and rawget(gt, "CommonZOrder").TIPS_VIEW == 9998)
    assert(gt.EventType.NETWORK_ERROR == 1 and gt.SaveKeyDef.SAVE_ClinetToken == "SAVE_ClinetToken")
    assert(rawget(gt, "totalGold") == nil, "declared fields are never stored raw")
    gt.GameID = 3
    gt.myTable = {1}
    assert(gt.GameID == 3 and rawget(gt.myTable, 1) == 1)
  )lua"));
  EXPECT_EQ(s.shell().gt.extra.get("GameID"), Value(3));
  EXPECT_EQ(s.host().errorCount(), 0u) << s.console();
}

// C++ stores, publishes, and a Lua listener reads the new value.
TEST(LuaGt, AListenerSeesWhatCppStoredBeforeItPublished) {
  ScriptShell s;
  EXPECT_TRUE(s.run(R"lua(
    gt.registerEventListener("UI_GetBalanceAck", gt, function() seenGold = gt.totalGold end)
  )lua"));
  s.shell().gt.totalGold = 1234.5;
  // The listener has to run inside this call, since seenGold is read straight after it with no
  // frame in between.
  s.shell().bus.dispatchEvent(Value("UI_GetBalanceAck"));
  EXPECT_EQ(s.eval("seenGold"), Value(1234.5));
}

// The table fields are plain Lua tables kept in step with C++: each side's
// changes reach the other, key by key, and a key both changed keeps C++'s.
TEST(LuaGt, TableFieldsMergeChangesOfBothSides) {
  ScriptShell s;
  GlobalState& gt = s.shell().gt;
  gt.userInfo = Value::table();
  gt.userInfo.set("UserID", 7);
  gt.userInfo.set("GoldCoin", 10);
  ASSERT_TRUE(s.run("held = gt.userInfo assert(next(held) and rawget(held, 'UserID') == 7)"));

  // Lua writes in place; C++ sees it when the call that read gt.userInfo
  // returns, or at the frame's end for a table held from an earlier call.
  ASSERT_TRUE(s.run("gt.userInfo.NickName = 'ravi' gt.userInfo.GoldCoin = nil"));
  EXPECT_EQ(gt.userInfo.get("NickName"), Value("ravi"));
  EXPECT_TRUE(gt.userInfo.get("GoldCoin").isNil());
  ASSERT_TRUE(s.run("held.Level = 1"));
  s.frames(1);
  EXPECT_EQ(gt.userInfo.get("Level"), Value(1));

  // C++ writes; a held reference sees it at the next read of gt.userInfo or
  // at the frame's end.
  gt.userInfo.set("GoldCoin", 25.0);
  ASSERT_TRUE(
      s.run("assert(gt.userInfo == held and held.GoldCoin == 25 and math.type(held.GoldCoin) == 'integer')"));
  gt.userInfo.set("HeaderURL", "h1");
  s.frames(1);
  EXPECT_EQ(s.eval("held.HeaderURL"), Value("h1"));

  // Both sides change between two syncs: different keys both survive, the
  // same key keeps C++'s value.
  gt.userInfo.set("Vip", 1);
  ASSERT_TRUE(s.run("held.Rank = 5 held.Vip = 9 held.HeaderURL = 'lua'"));
  s.frames(1);
  EXPECT_EQ(gt.userInfo.get("Rank"), Value(5));
  EXPECT_EQ(gt.userInfo.get("HeaderURL"), Value("lua"));
  EXPECT_EQ(gt.userInfo.get("Vip"), Value(1));
  EXPECT_EQ(s.eval("held.Vip"), Value(1));

  // C++ replaces the table (a new login): a fresh mirror, the old one left alone.
  gt.userInfo = Value::table();
  gt.userInfo.set("UserID", 8);
  EXPECT_EQ(s.eval("gt.userInfo ~= held and gt.userInfo.UserID == 8 and gt.userInfo.Rank == nil"),
            Value(true));
  EXPECT_EQ(s.host().errorCount(), 0u) << s.console();
}

// C++ that runs inside a call the module makes (here the controller hearing
// a gold push the module dispatches) is seen by the module's next read in
// the same call, and by a UI listener it triggers.
TEST(LuaGt, ChangesCppMakesDuringTheModulesCallAreSeenAtOnce) {
  ScriptShell s;
  s.shell().gt.userInfo = Value::table();
  s.shell().gt.userInfo.set("GoldCoin", 100);
  EXPECT_TRUE(s.run(R"lua(
    local info = gt.userInfo
    assert(gt.userInfo.GoldCoin == 100)
    gt.dispatchEvent(NetManager.MsgEvents.PushGoldChangeAck, {NewGold = 900.0})
    assert(gt.userInfo.GoldCoin == 900 and math.type(gt.userInfo.GoldCoin) == "integer", tostring(gt.userInfo.GoldCoin))
    assert(info.GoldCoin == 900)
    gt.registerEventListener(NetManager.UI_MsgEvents.PushGoldChange, info, function(self)
      heardGold = gt.userInfo.GoldCoin
    end)
    gt.dispatchEvent(NetManager.MsgEvents.PushGoldChangeAck, {NewGold = 950})
    assert(heardGold == 950 and gt.userInfo.GoldCoin == 950)
  )lua"))
      << s.console();
  EXPECT_EQ(s.host().errorCount(), 0u) << s.console();
}

// An edit the module makes in place reaches C++ before the next shell
// function it calls: a C++ service hearing the module's event reads it.
TEST(LuaGt, AnInPlaceEditReachesCppBeforeTheNextShellCall) {
  ScriptShell s;
  GlobalState& gt = s.shell().gt;
  gt.userInfo = Value::table();
  gt.LoginServer = AddressRecord{"h", "1"};
  std::vector<std::string> seen;
  int probe = 0;
  s.shell().bus.registerEventListener(
      "Probe", {{&probe, &probe}, {}, [&](const Value&, std::span<const Value>) {
                  seen.push_back(gt.userInfo.get("NickName").asText() + "@" + gt.LoginServer->port);
                }});
  EXPECT_TRUE(s.run(R"lua(
    gt.userInfo.NickName = "ravi"
    gt.LoginServer.port = "30203"
    gt.dispatchEvent("Probe")
    local held = gt.userInfo
    held.NickName = "asha"
    gt.dispatchEvent("Probe")
  )lua"))
      << s.console();
  EXPECT_EQ(seen, (std::vector<std::string>{"ravi@30203", "asha@30203"}));
}

// What Lua writes into a list or a record is checked when it reaches C++:
// an item of the wrong kind is logged and dropped, and the table shows C++'s
// value again.
TEST(LuaGt, WrongKindsWrittenInPlaceAreLoggedAndDropped) {
  struct Case {
    const char* write;
    const char* check;
    const char* logged;
  };
  const Case cases[] = {
      {"gt.shopCostList[2] = 'cheap'", "gt.shopCostList[2] == 500",
       "gt.shopCostList: item 2 is not one of numbers"},
      {"gt.shopCostList[9] = 1", "#gt.shopCostList == 6",
       "gt.shopCostList: the list holds numbers at 1..n only"},
      {"gt.shopActiveAddList[1] = {}", "gt.shopActiveAddList[1] == 0", "gt.shopActiveAddList: item 1"},
      {"gt.LoginServer.ip = false", "gt.LoginServer.ip == 'h'", "gt.LoginServer: an address holds"},
      {"gt.debugChannelApk.channelId = 'x'", "gt.debugChannelApk.channelId == 10049",
       "gt.debugChannelApk: it holds"},
  };
  for (const Case& c : cases) {
    ScriptShell s(true);
    s.shell().gt.LoginServer = AddressRecord{"h", "1"};
    ASSERT_TRUE(s.run(c.write)) << c.write;
    EXPECT_EQ(s.eval(c.check), Value(true)) << c.write;
    EXPECT_NE(s.console().find(c.logged), std::string::npos) << c.write << "\n" << s.console();
  }
  // A whole number is a port's digits.
  ScriptShell s;
  ASSERT_TRUE(s.run("gt.LoginServer = {ip = 'h', port = '1'} gt.LoginServer.port = 30202.0"));
  EXPECT_EQ(s.shell().gt.LoginServer->port, "30202");
}

}  // namespace
}  // namespace felt
