#pragma once

// The host's bookkeeping behind the binding functions: classes, the handle
// cache, releases waiting for the frame's end, the published API list.

#include <lua.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "script/debugger_hook.h"
#include "script/lua_bind.h"
#include "script/lua_budget.h"
#include "script/lua_gt_mirror.h"
#include "script/lua_memory_cap.h"
#include "script/lua_object.h"
#include "script/lua_ref.h"

namespace felt::script::detail {

// Counts the moments C++ code may have run and changed the client state: each
// call into a binding and each call from C++ into Lua. A gt table read that
// finds it unmoved since its last look skips comparing the C++ table.
inline thread_local std::uint64_t cppRuns = 0;
// Set when Lua read a gt table field since the last sync: the next binding
// call first hands what Lua changed in it to C++.
inline thread_local bool mirrorsTouched = false;

struct ClassInfo {
  std::string name;
  std::string baseName;
  // The registered C++ type and its root; null until registerType names it.
  const std::type_info* type = nullptr;
  const std::type_info* root = nullptr;
  const RootOps* ops = nullptr;
  Matcher matches = nullptr;
  // Registry references: the handles' shared metatable and the class table.
  int metatable = LUA_NOREF;
  int classTable = LUA_NOREF;
};

// One published name for `felt --dump-api`.
struct ApiEntry {
  std::string path;  // "gt", "felt.Node"
  std::string name;
  std::string kind;  // function | method | class | value
  std::string signature;
  std::string doc;
  std::string base;  // classes only
  Value contents;    // values: the published table, whose entries the docs list
};

struct Runtime {
  // LuaRef boxes watch this: it ends before the state closes.
  std::shared_ptr<const char> life = std::make_shared<const char>('\0');
  std::unordered_map<std::string, std::unique_ptr<ClassInfo>> classes;
  // Dynamic C++ type -> class, filled as objects are pushed.
  std::unordered_map<std::type_index, const ClassInfo*> byType;
  int handleCache = LUA_NOREF;  // root address -> handle, weak values
  int anchors = LUA_NOREF;      // handles with a peer that C++ still holds
  int errorMeta = LUA_NOREF;    // marks the message handler's error tables
  int messageHandler = LUA_NOREF;
  std::vector<std::shared_ptr<void>> released;
  std::vector<std::string> warnings;
  std::string warningPiece;
  std::vector<ApiEntry> api;
  // gt's table fields as Lua tables, by field name.
  std::unordered_map<std::string, GtMirror> gtMirrors;
  bool closing = false;
  // Calls into Lua under way: the gt tables sync and warnings go out after
  // the outermost. The time budget keeps its own count of entries.
  int callDepth = 0;
  TimeBudget budget;
  // The attached debugger's share of the hook and of the message handler.
  DebuggerHook* debugger = nullptr;
  // The allocator's count; the state is closed before the Runtime goes.
  MemoryCap memory;
  // The prelude's function that hands node events to a Lua class's methods.
  LuaFunction nodeEvents;

  ClassInfo& classNamed(lua_State* L, const std::string& name);
  const ClassInfo* classFor(const std::type_info& dynamicType, const std::type_info& rootType, void* root);
};

Runtime& runtimeOf(lua_State* L);

// A published row as a Lua function (through the guarded trampoline), for
// metamethods and other functions that are not fields of a table. The
// `extraUpvalues` values on top of the stack become upvalues 2 and up.
void pushFunction(lua_State* L, const Binding& row, int extraUpvalues = 0);

// The metatable handles of `info` share; created on first use.
void pushClassMetatable(lua_State* L, ClassInfo& info);

}  // namespace felt::script::detail
