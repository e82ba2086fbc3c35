// The Lua table builder against the C++ one: every body, read both ways over
// the codec's one walk, gives the same Lua table (the C++ table converted as
// before), and every malformed body the same refusal and log line.
#include "script/lua_wire.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "net/proto_folder.h"
#include "net_codec/reference_schemas.h"
#include "platform/file_utils.h"
#include "script_shell.h"

namespace felt::test {
namespace {

struct Lines final : LineSink {
  std::vector<std::string> lines;
  void line(std::string_view text) override { lines.emplace_back(text); }
};

// Every field kind, proto3 and proto2 (explicit defaults, groups), for bodies
// written by hand.
const char* const kKinds = R"(
syntax = "proto3";
package kinds;
enum Suit { SPADE = 0; HEART = 1; CLUB = 7; }
message Card { int32 rank = 1; Suit suit = 2; }
message Every {
  int32 i32 = 1; int64 i64 = 2; uint32 u32 = 3; uint64 u64 = 4; sint32 s32 = 5; sint64 s64 = 6;
  fixed32 f32 = 7; fixed64 f64 = 8; sfixed32 sf32 = 9; sfixed64 sf64 = 10; bool flag = 11; Suit suit = 12;
  float real = 13; double wide = 14; string name = 15; bytes blob = 16; Card card = 17;
  repeated Card hand = 18; repeated int32 packed = 19; repeated string tags = 20; Every next = 21;
}
)";

const char* const kLegacy = R"(
syntax = "proto2";
package legacy;
message Old {
  optional int32 level = 1 [default = 7];
  optional string title = 2 [default = "none"];
  optional group Extra = 3 { optional int32 x = 4; }
  repeated int32 plain = 5;
}
)";

// Compares two Lua tables deeply (number subtypes included) by what they
// hold, and by their metatables (a type's defaults are one shared table);
// nil when equal, else the path of the first difference.
const char* const kSame = R"lua(
local function same(a, b, path)
  if type(a) ~= type(b) then return path .. ": " .. type(a) .. " vs " .. type(b) end
  if type(a) == "number" and math.type(a) ~= math.type(b) then return path .. ": number kinds" end
  if type(a) ~= "table" then
    if a ~= b then return path .. ": " .. tostring(a) .. " vs " .. tostring(b) end
    return nil
  end
  if getmetatable(a) ~= getmetatable(b) then return path .. ": other defaults" end
  for k, v in next, a do
    local d = same(v, rawget(b, k), path .. "." .. tostring(k))
    if d then return d end
  end
  for k in next, b do
    if rawget(a, k) == nil then return path .. "." .. tostring(k) .. ": missing on the C++ side" end
  end
  return nil
end
sameTables = same
)lua";

class LuaWire : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils files(std::filesystem::path(FELT_SOURCE_DIR).string() + "/", shell.dir().dir());
    ASSERT_TRUE(registerProtoFolder(codec, files, "proto/", log));
    ASSERT_TRUE(registerProtoFolder(shell.shell().session.codec, files, "proto/", log));
    ASSERT_TRUE(codec.registerProtoText("kinds.proto", kKinds));
    ASSERT_TRUE(codec.registerProtoText("legacy.proto", kLegacy));
    ASSERT_TRUE(codec.registerProtoSources({{"every3.proto", kEvery3}, {"every2.proto", kEvery2}}));
    ASSERT_TRUE(shell.run(kSame));
    log.lines.clear();
  }

  lua_State* L() { return shell.L(); }

  // The difference between the two tables on top of the stack (popped), or "".
  std::string difference() {
    lua_getglobal(L(), "sameTables");
    lua_insert(L(), -3);
    lua_pushliteral(L(), "msg");
    EXPECT_TRUE(shell.host().protectedCall(3, 1));
    const std::string d = lua_isnil(L(), -1) ? "" : lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return d;
  }

  // Decodes `bytes` both ways; "" when both agree (and both decoded).
  std::string compareDecode(std::string_view type, std::string_view bytes) {
    const int top = lua_gettop(L());
    std::optional<Value> cpp = codec.decode(type, bytes);
    if (!cpp) return "the C++ builder refused it";
    script::pushValue(L(), *cpp);
    if (!script::pushDecoded(L(), codec, type, bytes)) {
      lua_settop(L(), top);
      return "the Lua builder refused it";
    }
    std::string d = difference();
    EXPECT_EQ(lua_gettop(L()), top);
    return d;
  }

  ScriptShell shell;
  Lines log;
  ProtoCodec codec{log};
  MsgProbuf probuf{codec, log};
};

// A value of every kind for `field`, far from its default (negative, past 32
// bits, bytes with zeros); nested messages filled `depth` levels down.
Value sample(const FieldSchema& field, int depth);

Value sampleMessage(const MessageSchema& schema, int depth, int every) {
  Value m = Value::table();
  for (std::size_t i = 0; i < schema.fields.size(); ++i) {
    const FieldSchema& field = schema.fields[i];
    if (i % static_cast<std::size_t>(every) != 0) continue;
    if (field.message && depth <= 0) continue;
    if (field.repeated) {
      Value list = Value::table();
      for (int n = 0; n < 3; ++n) list.asTable()->append(sample(field, depth - 1));
      m.set(field.key, list);
    } else {
      m.set(field.key, sample(field, depth - 1));
    }
  }
  return m;
}

Value sample(const FieldSchema& field, int depth) {
  switch (field.kind) {
    case FieldKind::Int32:
    case FieldKind::SInt32:
    case FieldKind::SFixed32:
      return Value(-123456);
    case FieldKind::Int64:
    case FieldKind::SInt64:
    case FieldKind::SFixed64:
      return Value(static_cast<std::int64_t>(-(1LL << 40) - 5));
    case FieldKind::UInt32:
    case FieldKind::Fixed32:
      return Value(static_cast<std::int64_t>(4000000001LL));
    case FieldKind::UInt64:
    case FieldKind::Fixed64:
      return Value(static_cast<std::int64_t>((1LL << 62) + 3));
    case FieldKind::Bool:
      return Value(true);
    case FieldKind::Enum:
      return Value(field.enumValues.empty() ? 0 : field.enumValues.back().second);
    case FieldKind::Float:
      return Value(1.5);
    case FieldKind::Double:
      return Value(-2.25e10);
    case FieldKind::String:
      return Value(std::string("h\xc3\xa9llo ") + field.name);
    case FieldKind::Bytes:
      return Value(std::string("\0\x01\xff", 3));
    case FieldKind::Message:
    case FieldKind::Group:
      return sampleMessage(*field.message, depth, 1);
  }
  return Value();
}

// Every message the server sends or answers, full, sparse and empty: the Lua
// table equals the C++ one (nested, repeated, enums, 64-bit, bytes, defaults).
TEST_F(LuaWire, EveryShippedMessageGivesTheSameTableBothWays) {
  int compared = 0;
  for (const MessageSchema* schema : codec.schemas()) {
    const std::string name = schema->fullName.substr(schema->fullName.rfind('.') + 1);
    const std::optional<std::uint32_t> id = findMsgId(name);
    if (!id) continue;
    struct Variant {
      const char* what;
      Value message;
    };
    const Variant variants[] = {
        {"full", sampleMessage(*schema, 3, 1)},
        {"sparse", sampleMessage(*schema, 2, 2)},
        {"empty", Value::table()},
    };
    for (const Variant& v : variants) {
      const std::optional<std::string> body = probuf.packData(*id, v.message);
      ASSERT_TRUE(body) << name << " " << v.what;
      script::pushValue(L(), probuf.unpackData(*id, *body));
      ASSERT_TRUE(script::pushUnpacked(L(), probuf, *id, *body)) << name << " " << v.what;
      EXPECT_EQ(difference(), "") << name << " " << v.what;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

std::string varint(std::uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  return out + static_cast<char>(v);
}
std::string tag(std::uint32_t number, int wire) {
  return varint((static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(wire));
}
std::string delimited(std::uint32_t number, const std::string& bytes) {
  return tag(number, 2) + varint(bytes.size()) + bytes;
}
std::string card(int rank, int suit) {
  return tag(1, 0) + varint(static_cast<std::uint64_t>(rank)) + tag(2, 0) +
         varint(static_cast<std::uint64_t>(suit));
}

// Bodies no encoder writes but a peer may send: fields out of order, lists
// split and interleaved, packed and unpacked, repeats, unknown fields and
// wrong wire types (skipped), groups, explicit defaults.
TEST_F(LuaWire, HandWrittenBodiesGiveTheSameTableBothWays) {
  struct Case {
    const char* what;
    const char* type;
    std::string bytes;
  };
  const Case cases[] = {
      {"out of order", "kinds.Every",
       tag(15, 2) + varint(1) + "z" + tag(1, 0) + varint(5) + tag(11, 0) + varint(1)},
      {"split list", "kinds.Every",
       delimited(18, card(1, 1)) + tag(2, 0) + varint(9) + delimited(18, card(2, 7)) + delimited(18, "")},
      {"packed and unpacked", "kinds.Every",
       delimited(19, varint(1) + varint(300) + varint(~0ull)) + tag(19, 0) + varint(4)},
      {"empty packed run", "kinds.Every", delimited(19, "")},
      {"repeated singular", "kinds.Every", tag(1, 0) + varint(1) + tag(1, 0) + varint(2)},
      {"message twice", "kinds.Every", delimited(17, card(3, 1)) + delimited(17, tag(2, 0) + varint(7))},
      {"unknown enum value", "kinds.Every", tag(12, 0) + varint(42)},
      {"unknown and wrong-wire fields", "kinds.Every",
       tag(99, 0) + varint(1) + delimited(98, "xyz") + tag(1, 2) + varint(0) + tag(97, 5) + "abcd"},
      {"nested three deep", "kinds.Every", delimited(21, delimited(21, delimited(17, card(9, 7))))},
      {"proto2 defaults", "legacy.Old", ""},
      {"proto2 group", "legacy.Old", tag(3, 3) + tag(4, 0) + varint(11) + tag(3, 4) + tag(5, 0) + varint(2)},
  };
  for (const Case& c : cases) EXPECT_EQ(compareDecode(c.type, c.bytes), "") << c.what;
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A body that does not decode is refused by both builders with the same one
// log line, and the Lua side leaves nothing on the stack.
TEST_F(LuaWire, MalformedBodiesAreRefusedAlikeWithTheSameLogLine) {
  std::string deep;
  for (int i = 0; i < 120; ++i) deep = delimited(21, deep);
  struct Case {
    const char* what;
    const char* type;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated varint", "kinds.Every", tag(1, 0) + "\x80"},
      {"bad tag", "kinds.Every", "\x80"},
      {"length past the end", "kinds.Every", tag(15, 2) + varint(5) + "ab"},
      {"field number 0", "kinds.Every", std::string(1, '\0')},
      {"stray end of group", "kinds.Every", tag(5, 4)},
      {"truncated fixed", "kinds.Every", tag(7, 5) + "ab"},
      {"bad nested message", "kinds.Every", delimited(17, "\x80")},
      {"nesting too deep", "kinds.Every", deep},
      {"group not closed", "legacy.Old", tag(3, 3) + tag(4, 0) + varint(1)},
      {"unknown type", "kinds.Nothing", ""},
  };
  for (const Case& c : cases) {
    log.lines.clear();
    EXPECT_FALSE(codec.decode(c.type, c.bytes)) << c.what;
    ASSERT_EQ(log.lines.size(), 1u) << c.what;
    const std::string cppLine = log.lines[0];
    const int top = lua_gettop(L());
    EXPECT_FALSE(script::pushDecoded(L(), codec, c.type, c.bytes)) << c.what;
    EXPECT_EQ(lua_gettop(L()), top) << c.what;
    ASSERT_EQ(log.lines.size(), 2u) << c.what;
    EXPECT_EQ(log.lines[1], cppLine) << c.what;
  }
}

// From Lua, MsgProbuf.unpackData reads straight into Lua and refuses as the
// C++ unpackData does: m_msgId and m_decodeError only.
TEST_F(LuaWire, LuaUnpackDataGivesTheCppTableAndItsRefusal) {
  const std::uint32_t id = findMsgId("Client2ProxyAckGetBalance").value();
  Value balance = Value::table();
  balance.set("DepositGold", static_cast<std::int64_t>(1) << 40);
  const std::string body = shell.shell().session.probuf.packData(id, balance).value();
  lua_pushlstring(L(), body.data(), body.size());
  lua_setglobal(L(), "body");
  ASSERT_TRUE(
      shell.run("id = MsgProbuf.MsgId.Client2ProxyAckGetBalance\n"
                "local m = MsgProbuf.unpackData(id, body)\n"
                "assert(m.m_msgId == id and m.DepositGold == 1 << 40 and m.Res == 0)\n"
                "assert(m.m_decodeError == nil)\n"
                "assert(MsgProbuf.packData(id, m) == body, 'a decoded table sends what came')\n"
                "local bad = MsgProbuf.unpackData(id, '\\x80')\n"
                "local keys = 0\n"
                "for _ in pairs(bad) do keys = keys + 1 end\n"
                "assert(bad.m_decodeError == true and bad.m_msgId == id and keys == 2)\n"))
      << shell.console();
}

// What modules do with a decoded table: index absent nested fields for
// their defaults, write into them, append to absent lists, tell the oneof
// member, walk it with pairs and next, encode it as JSON. The same holds for
// the table a C++ decoded message becomes.
TEST_F(LuaWire, DecodedTablesBehaveAsModulesUseThem) {
  Value given = Value::table();
  given.set("i32", 5);
  Value leaf = Value::table();
  leaf.set("a", 1);
  given.set("leaf", leaf);
  given.set("p_str", "x");
  Value dict = Value::table();
  dict.set("a", 1);
  given.set("m_si", dict);
  const std::string body = codec.encode("ref3.All3", given).value();
  ASSERT_TRUE(script::pushDecoded(L(), codec, "ref3.All3", body));
  lua_setglobal(L(), "m");
  script::pushValue(L(), codec.decode("ref3.All3", body).value());
  lua_setglobal(L(), "c");
  ASSERT_TRUE(script::pushDecoded(L(), codec, "ref2.All2", ""));
  lua_setglobal(L(), "legacy");
  ASSERT_TRUE(shell.run(R"lua(
    for _, t in ipairs({m, c}) do
      assert(t.i32 == 5 and t.str == "" and t.db == 0.0 and math.type(t.i64) == "integer")
      assert(t.leaf.a == 1 and t.leaf.s == "")
      assert(t.next.i32 == 0 and t.next.leaf.a == 0 and #t.next.r_leaf == 0, "absent nested defaults")
      assert(rawget(t, "next") ~= nil, "made on first read")
      t.next.leaf.a = 7
      assert(t.next.leaf.a == 7, "a write into a default stays")
      table.insert(t.r_i32, 3)
      assert(#t.r_i32 == 1 and t.r_i32[1] == 3)
      assert(t.p_str == "x" and t.p_int == nil and t.p_leaf == nil, "one oneof member")
      assert(t.m_si.a == 1)
      local names = {}
      for k in pairs(t) do names[#names + 1] = k end
      assert(#names == 35, "every field but the absent oneof members: " .. #names)
      assert(names[1] == "i32" and names[2] == "i64" and names[35] == "r_fl", "declaration order")
      local held = 0
      for k in next, t do held = held + 1 end
      assert(held == 6, "next sees what the table holds, pairs stored nothing: " .. held)
      local json = felt.json.decode(felt.json.encode(t))
      assert(json.i32 == 5 and json.leaf.a == 1 and json.str == nil)
    end
    assert(getmetatable(m) == getmetatable(c), "one shared metatable per type")
    assert(legacy.i32 == -7 and legacy.str == "hello" and legacy.inner.x == 42 and legacy.inner.suit == 3)
    assert(legacy.c_suit == nil and legacy.grp.g == 0)
    local other = {}
    m.extra = 1
    for k, v in pairs(m) do other[k] = v end
    assert(other.extra == 1, "keys a module adds come after the fields")
  )lua"))
      << shell.console();
}

// Empty records: a table each, not a table of defaults each. 64k empty
// elements of a record with 21 fields and two nested messages.
TEST_F(LuaWire, EmptyRecordsCostATableEachNotATreeOfDefaults) {
  std::string body;
  for (int i = 0; i < 65536; ++i) body += delimited(18, "");
  lua_gc(L(), LUA_GCCOLLECT);
  const int before = lua_gc(L(), LUA_GCCOUNT);
  ASSERT_TRUE(script::pushDecoded(L(), codec, "kinds.Every", body));
  const int after = lua_gc(L(), LUA_GCCOUNT);
  const double perByte = (after - before) * 1024.0 / static_cast<double>(body.size());
  EXPECT_LT(perByte, 40.0) << "Lua memory per body byte";
  lua_setglobal(L(), "m");
  ASSERT_TRUE(shell.run("assert(#m.hand == 65536 and m.hand[100].rank == 0 and m.hand[9].suit == 0)"))
      << shell.console();
}

// An allocator that refuses to grow past a budget, as a capped state does.
struct Budget {
  lua_Alloc real;
  void* realData;
  std::size_t left;
};

void* budgetAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* b = static_cast<Budget*>(ud);
  const std::size_t old = ptr ? osize : 0;
  if (nsize > old) {
    if (nsize - old > b->left) return nullptr;
    b->left -= nsize - old;
  } else {
    b->left += old - nsize;
  }
  return b->real(b->realData, ptr, osize, nsize);
}

TEST_F(LuaWire, RunningOutOfMemoryWhileDecodingGivesNothingAndTheStateGoesOn) {
  std::string body;
  for (int i = 0; i < 65536; ++i) body += delimited(18, card(1, 1));
  Budget budget{nullptr, nullptr, 256 * 1024};
  budget.real = lua_getallocf(L(), &budget.realData);
  lua_setallocf(L(), budgetAlloc, &budget);
  const int top = lua_gettop(L());
  EXPECT_FALSE(script::pushDecoded(L(), codec, "kinds.Every", body));
  lua_setallocf(L(), budget.real, budget.realData);
  EXPECT_EQ(lua_gettop(L()), top);
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.back().find("not enough memory"), std::string::npos) << log.lines.back();
  lua_gc(L(), LUA_GCCOLLECT);
  ASSERT_TRUE(script::pushDecoded(L(), codec, "kinds.Every", body));
  lua_pop(L(), 1);
}

}  // namespace
}  // namespace felt::test
