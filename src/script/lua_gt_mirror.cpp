/*
 * Keeps Lua tables in step with the table-valued fields of the C++ global state, so a module can
 * hold and edit a plain table while C++ changes the same field. pushMirror hands such a table out
 * and adoptMirror takes over one that Lua already has; both mark the mirror as touched.
 * syncMirrors later merges three versions key by key: the current C++ value, the Lua table, and
 * the snapshot from their last agreement, which tells which side changed. Accepted Lua changes go
 * out through the mirror's source, and the result is read back into the same Lua table.
 */
#include "script/lua_gt_mirror.h"

#include <fmt/format.h>

#include <cmath>

#include "core/global_state.h"
#include "core/log.h"
#include "script/lua_bind.h"
#include "script/lua_runtime.h"
#include "script/lua_value.h"
#include "script/script_context.h"

namespace felt::script {

namespace {

constexpr int kMaxDepth = 100;

Value plainCopyAt(const Value& value, int depth) {
  if (value.kind() == Value::Kind::Number) {
    const double number = value.asNumber();
    // A whole number becomes an integer: 25.0 turns into 25, while 25.5 stays as it is. The 9.2e18
    // bound keeps the cast inside the int64 range, so 1e19 stays a double, as do NaN and the
    // infinities.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.2e18) {
      return Value(static_cast<std::int64_t>(number));
    }
    return value;
  }
  const Table* table = value.asTable();
  if (!table) return value;
  Value copy = Value::table();
  // The root is depth 0, so a table at depth 100 is copied as an empty one, which bounds the
  // recursion.
  if (depth >= kMaxDepth) return copy;
  copy.asTable()->reserve(table->size());
  for (const auto& [key, item] : *table) copy.asTable()->set(key, plainCopyAt(item, depth + 1));
  return copy;
}

bool sameAt(const Value& a, const Value& b, int depth) {
  const Table* ta = a.asTable();
  const Table* tb = b.asTable();
  if (!ta || !tb) return !ta && !tb && a == b;
  if (ta == tb) return true;
  // Equal sizes let the loop below test one iterator's end for both. At the depth limit two
  // distinct tables count as different.
  if (ta->size() != tb->size() || depth >= kMaxDepth) return false;
  // Snapshots keep the C++ table's order, so entries usually pair up by
  // position: no look-ups then.
  bool inOrder = true;
  for (auto ia = ta->begin(), ib = tb->begin(); ia != ta->end(); ++ia, ++ib) {
    if (ia->first != ib->first) {
      inOrder = false;
      break;
    }
    if (!sameAt(ia->second, ib->second, depth + 1)) return false;
  }
  if (inOrder) return true;
  // The key order differs, so the comparison starts over with look-ups; as the sizes match,
  // walking one side is enough.
  for (const auto& [key, item] : *ta) {
    if (!sameAt(item, tb->get(key), depth + 1)) return false;
  }
  return true;
}

bool same(const Value& a, const Value& b) {
  return sameAt(a, b, 0);
}

std::unordered_map<std::string, GtMirror>& mirrorsOf(lua_State* L) {
  return detail::runtimeOf(L).gtMirrors;
}

// A fresh mirror holding `value` (a table), pushed and kept.
void rebuild(lua_State* L, GtMirror& mirror, const Value& value) {
  mirror.snapshot = plainCopy(value);
  mirror.identity = mirror.source->keepsIdentity ? value.asTable() : nullptr;
  pushValue(L, mirror.snapshot);
  // The reference takes this duplicate and the pop below drops the original, so the stack ends as
  // it began.
  lua_pushvalue(L, -1);
  mirror.table = LuaRef::fromTop(L);
  lua_pop(L, 1);
}

// Takes in what changed on either side since the last sync. Leaves nothing
// on the stack.
void sync(lua_State* L, std::string_view name, GtMirror& mirror) {
  GlobalState& gt = contextOf(L).gt;
  const Value current = mirror.source->read(gt, name);
  if (!current.isTable()) {
    mirror.table = LuaRef();
    mirror.snapshot = current;
    return;
  }
  const Table* identity = mirror.source->keepsIdentity ? current.asTable() : nullptr;
  // Another C++ table means the field was replaced as a whole: Lua edits to the old mirror are not
  // merged into it.
  if (!mirror.table.valid() || identity != mirror.identity) {
    rebuild(L, mirror, current);
    return;
  }
  mirror.table.push(L);
  const int at = lua_gettop(L);
  // Lua-only values (functions, objects) read as nil here and are never
  // touched below: they stay in the mirror.
  const Value seen = toValue(L, at, false);
  // A valid mirror.table goes with a table snapshot, so this pointer is not null. It points into
  // mirror.snapshot, which must not be replaced before the merge is done.
  const Table& before = *mirror.snapshot.asTable();
  const Table& lua = *seen.asTable();
  const Table& cpp = *current.asTable();

  Value merged = Value::table();
  bool luaChanged = false;
  for (const auto& [key, item] : cpp) merged.asTable()->set(key, item);
  // Lua's item wins only where Lua changed it and C++ did not. With 5 in the snapshot, Lua's 7 is
  // taken while C++ still has 5; if C++ has moved to 6, the 6 stays.
  const auto takeLua = [&](const Value& key, const Value& item) {
    const Value old = before.get(key);
    if (same(item, old) || !same(cpp.get(key), old)) return;
    merged.asTable()->set(key, item);
    luaChanged = true;
  };
  for (const auto& [key, item] : lua) takeLua(key, item);
  // A key in the snapshot but not in Lua was removed there, so it is offered as nil under the same
  // rule.
  for (const auto& [key, item] : before) {
    if (!lua.has(key)) takeLua(key, Value());
  }
  if (luaChanged) {
    const std::string why = mirror.source->write(gt, name, merged);
    if (!why.empty()) {
      contextOf(L).log.line(fmt::format("gt.{}: {}; the module's change is dropped", name, why));
    }
  }

  // Read again, because the source may have refused the write; the loops below then put the C++
  // values back into the Lua table.
  const Value stored = plainCopy(mirror.source->read(gt, name));
  if (!stored.isTable()) {
    lua_pop(L, 1);
    mirror.table = LuaRef();
    mirror.snapshot = stored;
    return;
  }
  // Only keys whose value differs from the mirror's are rewritten, so
  // nested tables that did not change keep their identity.
  for (const auto& [key, item] : *stored.asTable()) {
    if (same(item, lua.get(key))) continue;
    pushValue(L, key);
    pushValue(L, item);
    lua_rawset(L, at);
  }
  for (const auto& [key, item] : lua) {
    if (stored.asTable()->has(key)) continue;
    pushValue(L, key);
    lua_pushnil(L);
    lua_rawset(L, at);
  }
  lua_pop(L, 1);
  mirror.snapshot = stored;
  // The write may have put another table in place, so the identity is read afresh; a stale one
  // would force a rebuild next time.
  mirror.identity = mirror.source->keepsIdentity ? mirror.source->read(gt, name).asTable() : nullptr;
}

// A C++ exception must not cross Lua's C frames: it becomes the error text.
int syncEntry(lua_State* L) {
  const bool all = lua_toboolean(L, 1);
  try {
    for (auto& [name, mirror] : mirrorsOf(L)) {
      if (!all && !mirror.touched) continue;
      // Cleared before the sync, so a mirror that fails is not retried until it is touched again
      // or all are asked for.
      mirror.touched = false;
      if (mirror.table.valid()) sync(L, name, mirror);
    }
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
    return 1;
  }
  return 0;
}

GtMirror& mirrorNamed(lua_State* L, std::string_view name, const MirrorSource& source) {
  auto& mirrors = mirrorsOf(L);
  auto it = mirrors.find(std::string(name));
  if (it == mirrors.end()) it = mirrors.emplace(std::string(name), GtMirror{}).first;
  // Only the address is kept, so the source must outlive the mirror.
  it->second.source = &source;
  return it->second;
}

}  // namespace

Value plainCopy(const Value& value) {
  return plainCopyAt(value, 0);
}

void pushMirror(lua_State* L, std::string_view name, const MirrorSource& source) {
  GtMirror& mirror = mirrorNamed(L, name, source);
  const Value current = source.read(contextOf(L).gt, name);
  if (!current.isTable()) {
    mirror.table = LuaRef();
    pushValue(L, plainCopy(current));
    return;
  }
  const Table* identity = source.keepsIdentity ? current.asTable() : nullptr;
  // No C++ ran since the last compare: nothing to see.
  const bool quiet = detail::cppRuns == mirror.checkedAt;
  // Numbers compare by value, so 25.0 from C++ matches the snapshot's 25.
  if (!mirror.table.valid() || identity != mirror.identity || (!quiet && !same(current, mirror.snapshot))) {
    sync(L, name, mirror);
  }
  mirror.checkedAt = detail::cppRuns;
  // The module may now edit the table unseen, so the next syncMirrors has to compare it.
  mirror.touched = true;
  detail::mirrorsTouched = true;
  mirror.table.push(L);
}

void adoptMirror(lua_State* L, std::string_view name, const MirrorSource& source, int index) {
  GtMirror& mirror = mirrorNamed(L, name, source);
  const Value current = source.read(contextOf(L).gt, name);
  if (!current.isTable() || !lua_istable(L, index)) {
    mirror.table = LuaRef();
    mirror.snapshot = current;
    return;
  }
  // The snapshot comes from C++, not from the adopted table, so any difference between them counts
  // as a Lua change at the next sync.
  mirror.snapshot = plainCopy(current);
  mirror.identity = source.keepsIdentity ? current.asTable() : nullptr;
  lua_pushvalue(L, index);
  mirror.table = LuaRef::fromTop(L);
  mirror.checkedAt = detail::cppRuns;
  mirror.touched = true;
  detail::mirrorsTouched = true;
}

void syncMirrors(lua_State* L, bool all) {
  detail::mirrorsTouched = false;
  if (mirrorsOf(L).empty()) return;
  lua_pushcfunction(L, syncEntry);
  lua_pushboolean(L, all);
  const int status = lua_pcall(L, 1, 1, 0);
  // syncEntry returns nothing on success, which the pcall pads to nil; anything else is an error
  // text, whether from a C++ exception or from Lua.
  if (status != LUA_OK || !lua_isnil(L, -1)) {
    const char* why = lua_tostring(L, -1);
    contextOf(L).log.line(fmt::format("gt: tables could not be synced ({})", why ? why : "no reason given"));
  }
  lua_pop(L, 1);
}

}  // namespace felt::script
