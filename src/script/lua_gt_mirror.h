#pragma once

// gt's table fields (userInfo, the lists, LoginServer, tables of the build
// settings) reach Lua as real Lua tables, so next, rawget, #, table.* and the
// JSON writer see their entries like any module's own table. C++ keeps its
// copy; the two meet at sync points: each `gt.X` read takes in what C++
// changed, and what Lua changed in a table read reaches C++ before the next
// binding call and when the outermost call into Lua returns; at the frame's
// end every table is synced (for tables held from an earlier call).
// A sync merges key by key: a key only one side changed takes that side's
// value; a key both changed keeps C++'s. One mirror per field while C++
// keeps the same table, so `gt.userInfo == gt.userInfo`.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/value.h"
#include "script/lua_ref.h"

struct lua_State;

namespace felt {
struct GlobalState;
}

namespace felt::script {

// How a field's value is read from and stored into the client state.
struct MirrorSource {
  Value (*read)(GlobalState& gt, std::string_view name);
  // Stores a value Lua changed; returns why it does not fit ("" when stored).
  std::string (*write)(GlobalState& gt, std::string_view name, const Value& value);
  // True when C++ holds the table by reference: a different table there
  // means the field was replaced, and the mirror starts afresh.
  bool keepsIdentity;
};

struct GtMirror {
  const MirrorSource* source = nullptr;
  LuaRef table;
  Value snapshot;  // what both sides held after the last sync
  const Table* identity = nullptr;
  bool touched = false;
  std::uint64_t checkedAt = 0;  // detail::cppRuns when C++'s table was last compared
};

// Pushes field `name`: its mirror while it holds a table, else its plain value.
void pushMirror(lua_State* L, std::string_view name, const MirrorSource& source);
// The module assigned the table at `index` to the field (C++ already holds
// it): that very table becomes the mirror.
void adoptMirror(lua_State* L, std::string_view name, const MirrorSource& source, int index);
// Syncs the mirrors read since the last sync, or every mirror. Runs under a
// protected call of its own; safe to call outside any call into Lua.
void syncMirrors(lua_State* L, bool all);

// A deep copy in which whole floats are integers, as modules expect to read
// gold, ids and counts.
Value plainCopy(const Value& value);

}  // namespace felt::script
