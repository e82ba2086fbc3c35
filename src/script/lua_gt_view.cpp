/*
 * Lets Lua read and write C++ tables, vectors and two records of GlobalState in place, through an
 * empty Lua table whose metatable does the work. A push function looks for the C++ object's
 * address in the view cache; on a miss it builds a view and caches it. Each metamethod then gets
 * the ViewBox back from the metatable with boxOf and works on the live object, so a change made on
 * either side shows at the next read. Entries of a table that are tables themselves come back as
 * further views. Bad arguments are reported by throwing ArgError.
 */
#include "script/lua_gt_view.h"

#include <fmt/format.h>

#include <new>

#include "core/global_state.h"
#include "script/lua_bind.h"
#include "script/lua_runtime.h"
#include "script/lua_shared_metatables.h"
#include "script/lua_value.h"

namespace felt::script {

namespace {

// What a view points at. Each kind fills one of the four pointers and leaves the others null. The
// list functions choose by which pointer is set; kind itself is read only in recordPairs. The push
// functions fill the box by position, so reordering these fields would break them.
struct ViewBox {
  enum class Kind { Table, NumberList, ScalarList, LoginServer, ChannelApk };
  Kind kind;
  TablePtr table;
  // Not owned: the vector object has to stay at this address for as long as a view on it can be
  // used. Growing it is fine, because the pointer is to the vector and not to its elements.
  std::vector<double>* list = nullptr;
  std::vector<Value>* scalars = nullptr;
  GlobalState* gt = nullptr;
};

// The box of the view at index 1 (kept at [1] of the view's metatable).
ViewBox& boxOf(lua_State* L) {
  if (!lua_getmetatable(L, 1)) throw ArgError("not a view");
  lua_rawgeti(L, -1, 1);
  auto* box = static_cast<ViewBox*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  if (!box) throw ArgError("not a view");
  return *box;
}

// Lua owns the userdata's memory, so this only runs the destructor, which lets go of the TablePtr,
// and deletes nothing.
int boxGc(lua_State* L) {
  static_cast<ViewBox*>(lua_touserdata(L, 1))->~ViewBox();
  return 0;
}

// --- table views -------------------------------------------------------------

int tableIndex(lua_State* L) {
  ViewBox& box = boxOf(L);
  // A nested table is wrapped when it is read, so an assignment two levels down still lands in the
  // C++ table.
  pushValueView(L, box.table->get(toKey(L, 2)));
  return 1;
}

int tableNewIndex(lua_State* L) {
  ViewBox& box = boxOf(L);
  const Value key = toKey(L, 2);
  if (key.isNil()) throw ArgError("a view's key cannot be nil");
  box.table->set(key, toValue(L, 3, true));
  return 0;
}

int tableLen(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(boxOf(L).table->length()));
  return 1;
}

// Entries in the C++ table's own order; the upvalue is the next position.
int tableNext(lua_State* L) {
  ViewBox& box = boxOf(L);
  const auto position = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(2)));
  // The position is clamped because the loop body may have removed entries since the last step.
  // With 3 entries, positions 0, 1 and 2 yield one each; at 3 the iterator equals end, and
  // returning no values ends the Lua loop.
  auto it = box.table->begin() + static_cast<std::ptrdiff_t>(std::min(position, box.table->size()));
  if (it == box.table->end()) return 0;
  // The place in the walk is kept in the closure; the key Lua hands back is ignored.
  lua_pushinteger(L, static_cast<lua_Integer>(position + 1));
  lua_replace(L, lua_upvalueindex(2));
  pushValue(L, it->first);
  pushValueView(L, it->second);
  return 2;
}

const Binding kTableNext{"next", tableNext, "", ""};

// Each call makes a new closure starting at 0, so nested loops over one table do not disturb each
// other. tableNext finds that 0 as its upvalue 2. boxOf is called just for its check, so a wrong
// argument fails here and not at the first step.
int tablePairs(lua_State* L) {
  boxOf(L);
  lua_pushinteger(L, 0);
  detail::pushFunction(L, kTableNext, 1);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

// --- lists of numbers (or of numbers and texts) ---------------------------------

std::size_t listSize(const ViewBox& box) {
  return box.list ? box.list->size() : box.scalars->size();
}

// `at` counts from zero and must be below listSize; both callers check that first.
void pushItem(lua_State* L, const ViewBox& box, std::size_t at) {
  if (box.list) {
    lua_pushnumber(L, (*box.list)[at]);
  } else {
    pushValue(L, (*box.scalars)[at]);
  }
}

int listIndex(lua_State* L) {
  const ViewBox& box = boxOf(L);
  int ok = 0;
  // Accepts 2, 2.0 and "2", but not 2.5 or other text; those read as nil, like a missing key of a
  // plain table.
  const lua_Integer i = lua_tointegerx(L, 2, &ok);
  if (ok && i >= 1 && static_cast<std::size_t>(i) <= listSize(box)) {
    pushItem(L, box, static_cast<std::size_t>(i - 1));
  } else {
    lua_pushnil(L);
  }
  return 1;
}

// The list grows by one at its end and shrinks from it.
int listNewIndex(lua_State* L) {
  ViewBox& box = boxOf(L);
  const std::size_t size = listSize(box);
  int ok = 0;
  const lua_Integer i = lua_tointegerx(L, 2, &ok);
  // With 3 items, positions 1 to 3 overwrite, 4 appends and 5 is refused, so the list cannot get
  // gaps. Testing i < 1 first keeps a negative number from turning into a huge unsigned one.
  if (!ok || i < 1 || static_cast<std::size_t>(i) > size + 1) {
    throw ArgError(fmt::format("the list takes positions 1..{}", size + 1));
  }
  const auto at = static_cast<std::size_t>(i - 1);
  if (lua_isnil(L, 3)) {
    // With 3 items, nil is taken at position 3 only. In an empty list at + 1 is at least 1 while
    // size is 0, so pop_back is not reached.
    if (at + 1 != size) throw ArgError("only the last item of the list can be removed");
    if (box.list) {
      box.list->pop_back();
    } else {
      box.scalars->pop_back();
    }
    return 0;
  }
  const int type = lua_type(L, 3);
  // The exact type is tested because lua_isnumber would also accept a text such as "5".
  if (type != LUA_TNUMBER && (box.list || type != LUA_TSTRING)) {
    throw ArgError(fmt::format("the list holds {}, got {}", box.list ? "numbers" : "numbers and texts",
                               luaL_typename(L, 3)));
  }
  if (box.list) {
    if (at == size) box.list->push_back(0);
    (*box.list)[at] = lua_tonumber(L, 3);
  } else {
    if (at == size) box.scalars->emplace_back();
    (*box.scalars)[at] = toValue(L, 3, true);
  }
  return 0;
}

int listLen(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(listSize(boxOf(L))));
  return 1;
}

// Keeps no state: the previous position comes back as the key, nil at the start. The size is read
// anew at each step, so items appended during the loop are visited too.
int listNext(lua_State* L) {
  const ViewBox& box = boxOf(L);
  const lua_Integer i = lua_isnil(L, 2) ? 1 : lua_tointeger(L, 2) + 1;
  if (i < 1 || static_cast<std::size_t>(i) > listSize(box)) return 0;
  lua_pushinteger(L, i);
  pushItem(L, box, static_cast<std::size_t>(i - 1));
  return 2;
}

const Binding kListNext{"next", listNext, "", ""};

int listPairs(lua_State* L) {
  boxOf(L);
  detail::pushFunction(L, kListNext);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

// --- records -------------------------------------------------------------------

std::string textField(lua_State* L, const char* field) {
  // lua_tostring would turn a number into text, so the type is tested first: a port has to be
  // given as a string.
  if (lua_type(L, 3) != LUA_TSTRING)
    throw ArgError(fmt::format("{} takes a string, got {}", field, luaL_typename(L, 3)));
  return lua_tostring(L, 3);
}

int addressIndex(lua_State* L) {
  GlobalState& gt = *boxOf(L).gt;
  const std::string key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  // A view can outlive the record it was made for, so an absent record reads as nil.
  if (!gt.LoginServer || (key != "ip" && key != "port")) {
    lua_pushnil(L);
    return 1;
  }
  const std::string& text = key == "ip" ? gt.LoginServer->ip : gt.LoginServer->port;
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int addressNewIndex(lua_State* L) {
  GlobalState& gt = *boxOf(L).gt;
  const std::string key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  if (key != "ip" && key != "port") throw ArgError("an address has only 'ip' and 'port'");
  // The value is checked before the record is created, so a refused write leaves an absent
  // LoginServer absent.
  std::string text = textField(L, key == "ip" ? "LoginServer.ip" : "LoginServer.port");
  if (!gt.LoginServer) gt.LoginServer = AddressRecord{};
  (key == "ip" ? gt.LoginServer->ip : gt.LoginServer->port) = std::move(text);
  return 0;
}

int channelIndex(lua_State* L) {
  const DebugChannelApk& apk = boxOf(L).gt->debugChannelApk;
  const std::string key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  if (key == "useDebug") {
    lua_pushboolean(L, apk.useDebug);
  } else if (key == "channelId") {
    lua_pushinteger(L, apk.channelId);
  } else if (key == "appName") {
    lua_pushstring(L, apk.appName.c_str());
  } else if (key == "packageName") {
    lua_pushstring(L, apk.packageName.c_str());
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int channelNewIndex(lua_State* L) {
  DebugChannelApk& apk = boxOf(L).gt->debugChannelApk;
  const std::string key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
  if (key == "useDebug") {
    if (!lua_isboolean(L, 3)) throw ArgError("debugChannelApk.useDebug takes a boolean");
    apk.useDebug = lua_toboolean(L, 3);
  } else if (key == "channelId") {
    int ok = 0;
    const lua_Integer id = lua_tointegerx(L, 3, &ok);
    // lua_tointegerx alone would let the text "7" through, hence the type test. 7.0 passes, 7.5
    // does not.
    if (!ok || lua_type(L, 3) != LUA_TNUMBER) throw ArgError("debugChannelApk.channelId takes an integer");
    apk.channelId = static_cast<int>(id);
  } else if (key == "appName") {
    apk.appName = textField(L, "debugChannelApk.appName");
  } else if (key == "packageName") {
    apk.packageName = textField(L, "debugChannelApk.packageName");
  } else {
    throw ArgError("debugChannelApk has only useDebug, channelId, appName and packageName");
  }
  return 0;
}

// A record's fields are few and fixed: pairs walks a snapshot of them.
int recordPairs(lua_State* L) {
  // Returns next, the snapshot and nil. Assignments through the view during the loop reach C++ but
  // do not change the walk. An absent LoginServer gives an empty snapshot, so the loop body does
  // not run.
  ViewBox& box = boxOf(L);
  lua_getglobal(L, "next");
  lua_createtable(L, 0, 4);
  if (box.kind == ViewBox::Kind::LoginServer) {
    if (box.gt->LoginServer) {
      lua_pushstring(L, box.gt->LoginServer->ip.c_str());
      lua_setfield(L, -2, "ip");
      lua_pushstring(L, box.gt->LoginServer->port.c_str());
      lua_setfield(L, -2, "port");
    }
  } else {
    const DebugChannelApk& apk = box.gt->debugChannelApk;
    lua_pushboolean(L, apk.useDebug);
    lua_setfield(L, -2, "useDebug");
    lua_pushinteger(L, apk.channelId);
    lua_setfield(L, -2, "channelId");
    lua_pushstring(L, apk.appName.c_str());
    lua_setfield(L, -2, "appName");
    lua_pushstring(L, apk.packageName.c_str());
    lua_setfield(L, -2, "packageName");
  }
  lua_pushnil(L);
  return 3;
}

const Binding kTableMeta[] = {
    {"__index", tableIndex, "", ""},
    {"__newindex", tableNewIndex, "", ""},
    {"__len", tableLen, "", ""},
    {"__pairs", tablePairs, "", ""},
};
const Binding kListMeta[] = {
    {"__index", listIndex, "", ""},
    {"__newindex", listNewIndex, "", ""},
    {"__len", listLen, "", ""},
    {"__pairs", listPairs, "", ""},
};
// Without a __len row, # on a record view measures the empty view table and gives 0.
const Binding kAddressMeta[] = {
    {"__index", addressIndex, "", ""},
    {"__newindex", addressNewIndex, "", ""},
    {"__pairs", recordPairs, "", ""},
};
const Binding kChannelMeta[] = {
    {"__index", channelIndex, "", ""},
    {"__newindex", channelNewIndex, "", ""},
    {"__pairs", recordPairs, "", ""},
};

// Builds a view over `box` (moved into a userdata) and leaves it on the stack.
void pushNewView(lua_State* L, ViewBox box, std::span<const Binding> meta) {
  // Lua consults __index and __newindex only for keys the table lacks, so nothing may be stored in
  // the view itself.
  lua_newtable(L);  // the view: always empty, every access goes to C++
  lua_createtable(L, 1, 6);
  for (const Binding& row : meta) {
    detail::pushFunction(L, row);
    lua_setfield(L, -2, row.name);
  }
  lua_pushliteral(L, "gt view");
  lua_setfield(L, -2, "__name");
  new (lua_newuserdatauv(L, sizeof(ViewBox), 0)) ViewBox(std::move(box));
  // The box needs a metatable of its own, with __gc in place before lua_setmetatable: Lua marks an
  // object for finalization at that call only if the field is already there.
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, boxGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  // Slot 1 is where boxOf looks. It also keeps the box alive: the view holds its metatable, and
  // the metatable holds the box.
  lua_rawseti(L, -2, 1);
  lua_setmetatable(L, -2);
  protectTableMetatable(L, -1);
}

// Looks `key` up in the host's view cache; pushes the view and returns true
// when found.
bool cachedView(lua_State* L, const void* key) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, detail::runtimeOf(L).viewCache);
  // On a hit the cache table is removed from under the view; on a miss both values are popped,
  // leaving the stack as it was.
  if (lua_rawgetp(L, -1, key) == LUA_TTABLE) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 2);
  return false;
}

// Expects the new view on top of the stack and leaves it there for the caller to return.
void cacheView(lua_State* L, const void* key) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, detail::runtimeOf(L).viewCache);
  lua_pushvalue(L, -2);
  lua_rawsetp(L, -2, key);
  lua_pop(L, 1);
}

}  // namespace

void pushValueView(lua_State* L, const Value& value) {
  if (!value.isTable()) {
    pushValue(L, value);
    return;
  }
  const TablePtr& table = value.tableRef();
  // The key is the address of the table, not of the Value, so two Values sharing one table give
  // the same view.
  if (cachedView(L, table.get())) return;
  pushNewView(L, ViewBox{ViewBox::Kind::Table, table}, kTableMeta);
  cacheView(L, table.get());
}

void pushNumberListView(lua_State* L, std::vector<double>& list) {
  if (cachedView(L, &list)) return;
  pushNewView(L, ViewBox{ViewBox::Kind::NumberList, nullptr, &list}, kListMeta);
  cacheView(L, &list);
}

void pushScalarListView(lua_State* L, std::vector<Value>& list) {
  if (cachedView(L, &list)) return;
  ViewBox box{ViewBox::Kind::ScalarList, nullptr};
  box.scalars = &list;
  pushNewView(L, std::move(box), kListMeta);
  cacheView(L, &list);
}

void pushLoginServerView(lua_State* L, GlobalState& gt) {
  if (!gt.LoginServer) {
    lua_pushnil(L);
    return;
  }
  // The key is the address of the member, which stays the same when the record is replaced, so a
  // cached view goes on serving the new one.
  if (cachedView(L, &gt.LoginServer)) return;
  pushNewView(L, ViewBox{ViewBox::Kind::LoginServer, nullptr, nullptr, nullptr, &gt}, kAddressMeta);
  cacheView(L, &gt.LoginServer);
}

void pushChannelApkView(lua_State* L, GlobalState& gt) {
  if (cachedView(L, &gt.debugChannelApk)) return;
  pushNewView(L, ViewBox{ViewBox::Kind::ChannelApk, nullptr, nullptr, nullptr, &gt}, kChannelMeta);
  cacheView(L, &gt.debugChannelApk);
}

}  // namespace felt::script
