// Bodies decoded straight into Lua tables: the shipped builder, whose tables
// hold what came and share their type's defaults, against a builder that
// fills every absent field with its default (nested messages as tables of
// their own defaults), as the client once did. Same bodies, same run: a
// realistic mix (pushes, answers, table arrivals with players) and a body of
// empty records. The counter `bytes_per_body_byte` is Lua memory per byte.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <lua.hpp>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "net/proto_codec.h"
#include "net/proto_wire_walk.h"
#include "receive_bodies.h"
#include "script/lua_wire.h"

namespace {

using felt::FieldSchema;
using felt::MessageSchema;

// Drops the codec's log lines, so writing them out adds nothing to the timings.
struct NoLog final : felt::LineSink {
  void line(std::string_view) override {}
};

// The filling builder: the shipped walk, every absent field filled as each
// message closes.
class FillingSink {
 public:
  // One frame per open message. `table` and `list` are absolute stack indexes, so they stay right
  // while children and values are pushed above them.
  struct Frame {
    int table;
    const MessageSchema* schema;
    const FieldSchema* listField = nullptr;
    int list = 0;
    lua_Integer length = 0;
  };
  explicit FillingSink(lua_State* L) : L_(L) {}

  Frame openBody(const MessageSchema& s) {
    lua_createtable(L_, 0, static_cast<int>(s.fields.size()) + 1);
    return {lua_gettop(L_), &s};
  }
  Frame openChild(Frame&, const FieldSchema& f, std::size_t) {
    lua_createtable(L_, 0, static_cast<int>(f.message->fields.size()));
    return {lua_gettop(L_), f.message};
  }
  // The child's last list may still lie above its table, so the stack is cut back first: set()
  // stores whatever is on top. Children close before their parent, so the parent's fill() finds
  // this field present and does not build it again.
  void closeChild(Frame& parent, Frame& child, const FieldSchema& f) {
    lua_settop(L_, child.table);
    fill(child.table, *child.schema);
    set(parent, f);
  }
  // Leaves the finished table on top of the stack as the result.
  void closeBody(Frame& body) {
    lua_settop(L_, body.table);
    fill(body.table, *body.schema);
  }
  // Opens the list for `f`, or goes on with it if it is the one already open. A different field's
  // list is cut off the stack first, which leaves at most two slots per frame: the table and one
  // list. The list is stored in the message at once, and the copy kept on the stack serves the
  // appends.
  void beginList(Frame& frame, const FieldSchema& f) {
    if (frame.listField == &f) return;
    lua_settop(L_, frame.table);
    lua_createtable(L_, 4, 0);
    lua_pushvalue(L_, -1);
    lua_setfield(L_, frame.table, f.name.c_str());
    frame.listField = &f;
    frame.list = lua_gettop(L_);
    frame.length = 0;
  }
  void integer(Frame& fr, const FieldSchema& f, std::int64_t v) {
    lua_pushinteger(L_, v);
    set(fr, f);
  }
  void number(Frame& fr, const FieldSchema& f, double v) {
    lua_pushnumber(L_, v);
    set(fr, f);
  }
  void boolean(Frame& fr, const FieldSchema& f, bool v) {
    lua_pushboolean(L_, v);
    set(fr, f);
  }
  void text(Frame& fr, const FieldSchema& f, std::string_view v) {
    lua_pushlstring(L_, v.data(), v.size());
    set(fr, f);
  }

 private:
  // Pops the value on top into the message. A repeated field needs beginList() to have run for it;
  // `length` is raised before use, so the first element lands at index 1.
  void set(Frame& fr, const FieldSchema& f) {
    if (f.repeated) {
      lua_rawseti(L_, fr.list, ++fr.length);
    } else {
      lua_setfield(L_, fr.table, f.name.c_str());
    }
  }
  void pushDefault(const FieldSchema& f) {
    if (f.repeated) {
      lua_createtable(L_, 0, 0);
    } else if (f.message) {
      lua_createtable(L_, 0, static_cast<int>(f.message->fields.size()));
      // A type already being filled gets an empty table, or a self-referencing schema would
      // recurse without end. If A has a field of type A, filling A gives that field {} and stops
      // there.
      if (std::find(path_.begin(), path_.end(), f.message) == path_.end()) fill(lua_gettop(L_), *f.message);
    } else if (f.defaultValue.isInteger()) {
      lua_pushinteger(L_, f.defaultValue.asInteger());
    } else if (f.defaultValue.isNumber()) {
      lua_pushnumber(L_, f.defaultValue.asNumber());
    } else if (f.defaultValue.isBoolean()) {
      lua_pushboolean(L_, f.defaultValue.asBool());
    } else {
      lua_pushlstring(L_, f.defaultValue.asText().data(), f.defaultValue.asText().size());
    }
  }
  void fill(int table, const MessageSchema& s) {
    lua_checkstack(L_, 4);
    path_.push_back(&s);
    for (const FieldSchema& f : s.fields) {
      // Only nil counts as absent, so a false, 0 or empty string that arrived is kept.
      if (lua_getfield(L_, table, f.name.c_str()) == LUA_TNIL) {
        lua_pop(L_, 1);
        pushDefault(f);
        lua_setfield(L_, table, f.name.c_str());
      } else {
        lua_pop(L_, 1);
      }
    }
    path_.pop_back();
  }

  lua_State* L_;
  std::vector<const MessageSchema*> path_;
};

std::vector<felt::bench::Body> mix(int which) {
  NoLog log;
  felt::ProtoCodec codec{log};
  codec.registerProtoText("receive.proto", felt::bench::kReceiveProto);
  if (which == 0) return felt::bench::makeBodies(codec);
  std::string records;
  // The explicit length 2 keeps the zero byte, at which a plain C string would end. 65536 records
  // of 2 bytes make 131072 bytes, all in one body.
  for (int i = 0; i < 65536; ++i) records += std::string("\x12\x00", 2);
  return {felt::bench::Body{0, "Client2ProxyAckPlayerArrive", records}};
}

template <bool filling>
void decodeAll(benchmark::State& state) {
  NoLog log;
  // mix() has its own codec, gone when it returns. The bodies own their strings, so only the
  // schema has to be registered again here.
  felt::ProtoCodec codec{log};
  codec.registerProtoText("receive.proto", felt::bench::kReceiveProto);
  const std::vector<felt::bench::Body> bodies = mix(static_cast<int>(state.range(0)));
  lua_State* L = luaL_newstate();
  std::size_t bodyBytes = 0;
  for (const auto& b : bodies) bodyBytes += b.bytes.size();
  double luaBytes = 0;
  for (auto _ : state) {
    // Frees the previous iteration's tables so the reading below starts from live memory only.
    // This collection is inside the timed region for both builders.
    lua_gc(L, LUA_GCCOLLECT);
    // Lua reports whole KiB and the remaining bytes separately: 100 and 512 mean 102912 bytes.
    const int before = lua_gc(L, LUA_GCCOUNT) * 1024 + lua_gc(L, LUA_GCCOUNTB);
    for (const auto& b : bodies) {
      if constexpr (filling) {
        // Two slots per nesting level, for a table and its open list, plus some spare. Asked again
        // for each body because the finished tables pile up on the stack.
        lua_checkstack(L, 2 * felt::wire::kMaxDepth + 16);
        FillingSink sink(L);
        std::string error;
        felt::walkWire(*codec.schema(b.type), b.bytes, sink, error);
      } else {
        felt::script::pushDecoded(L, codec, b.type, b.bytes);
      }
    }
    // Read while the stack still holds the decoded tables. Each iteration overwrites the value, so
    // the counter shows the last one.
    luaBytes = lua_gc(L, LUA_GCCOUNT) * 1024.0 + lua_gc(L, LUA_GCCOUNTB) - before;
    lua_settop(L, 0);
  }
  state.counters["bytes_per_body_byte"] = luaBytes / static_cast<double>(bodyBytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bodyBytes));
  lua_close(L);
}

void BM_LuaDecodeSharedDefaults(benchmark::State& state) {
  decodeAll<false>(state);
}
void BM_LuaDecodeFilledDefaults(benchmark::State& state) {
  decodeAll<true>(state);
}

}  // namespace

// Arg 0: the realistic mix of 256 bodies; 1: 128 KiB of empty records.
BENCHMARK(BM_LuaDecodeSharedDefaults)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaDecodeFilledDefaults)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
