#pragma once

// Views: Lua tables that read and write a C++ table in place (__index,
// __newindex, __len, __pairs), so C++ stays the one source of truth. One
// view per C++ table while the view lives, so `gt.userInfo == gt.userInfo`.

#include <vector>

#include "base/value.h"

struct lua_State;

namespace felt {
struct GlobalState;
}

namespace felt::script {

// A table Value as its view; other values as plain Lua values.
void pushValueView(lua_State* L, const Value& value);
void pushNumberListView(lua_State* L, std::vector<double>& list);
// A list of numbers or texts.
void pushScalarListView(lua_State* L, std::vector<Value>& list);
// gt.LoginServer ({ip=, port=}) and gt.debugChannelApk.
void pushLoginServerView(lua_State* L, GlobalState& gt);
void pushChannelApkView(lua_State* L, GlobalState& gt);

}  // namespace felt::script
