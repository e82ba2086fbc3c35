#pragma once

// Looking at a stopped thread without running any of its code: values as
// text (raw, no metamethods), frame depth, locals, upvalues and table
// entries; and evaluating an expression as if written in a frame, on a
// coroutine of its own so the time budget still ends a runaway one.

#include <string>
#include <vector>

struct lua_State;

namespace felt::script {

class TimeBudget;

struct DebugVariable {
  std::string name;
  std::string value;
  std::string type;
  int reference = 0;  // an expandable value's number, kept by the caller; 0 for none
};

// Entries listed for one table at most; strings are cut to this many bytes.
inline constexpr int kMaxDebugChildren = 500;
inline constexpr std::size_t kMaxDebugText = 4000;

std::string debugValueText(lua_State* L, int index);
// Frames on the stack of L.
int debugDepth(lua_State* L);

// Keeps the expandable value on top of the stack (without popping it) and
// returns the number the client may ask for it by.
class DebugKeeper {
 public:
  virtual ~DebugKeeper() = default;
  virtual int keep(lua_State* L) = 0;
};

// The value at `index` as a row named `name`.
DebugVariable debugVariable(lua_State* L, std::string name, int index, DebugKeeper& keeper);
// The rows of a frame's locals or upvalues, or of the table at `index`.
std::vector<DebugVariable> debugLocals(lua_State* L, int level, DebugKeeper& keeper);
std::vector<DebugVariable> debugUpvalues(lua_State* L, int level, DebugKeeper& keeper);
std::vector<DebugVariable> debugEntries(lua_State* L, int index, DebugKeeper& keeper);

// Runs `expression` (or, when it is no expression, the statement) with the
// locals, upvalues and globals of frame `level` in sight. On success the
// first result is pushed on L and true returned; else `error` says why and
// the stack is as it was.
bool debugEvaluate(lua_State* L, int level, const std::string& expression, TimeBudget& budget,
                   std::string& error);

}  // namespace felt::script
