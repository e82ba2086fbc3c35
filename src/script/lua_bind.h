#pragma once

// Contract changes since the first version (all additions; nothing declared
// before changed name or meaning):
// - ArgError(argIndex, what) gives Lua's own "bad argument #N to 'f' (...)".
// - HandleRoot<T> names the root type pushObject uses (Node for nodes).
// - ScriptHost::report, popResult; setTimeBudget, setBudgetClock and
//   setMemoryLimit (setRunawayLimit gave way to the time budget).
// - A new binding file adds one publishXxx declaration to script/bindings.h
//   and one call to publishAll in script/bindings.cpp; then regenerate the
//   API docs (see docs/script-host.md).
//
// How a binding file is written. Each bind_*.cpp is a page of the Lua API:
//
//   namespace {
//   int setPosition(lua_State* L) {
//     Node& node = self<Node>(L, "setPosition");
//     node.setPosition(argFloat(L, 2), argFloat(L, 3));
//     return 0;
//   }
//   const Binding kNodeMethods[] = {
//       {"setPosition", setPosition, "(x: number, y: number)", "Places the node in its parent's space."},
//   };
//   }  // namespace
//   void publishEngineNodes(lua_State* L) { publishClass(L, {"Node", nullptr, kNodeMethods, kNodeStatics}); }
//
// Binding bodies are plain C++ that may throw (ArgError from the readers
// below, or any std::exception): the host calls every row through one
// trampoline that turns the exception into a Lua error only after the body's
// destructors have run, so no longjmp ever crosses C++ frames. Bodies never
// call lua_error themselves.

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "base/value.h"
#include "engine/color.h"
#include "engine/geometry.h"
#include "script/lua_ref.h"

namespace felt {
class Node;
}

namespace felt::script {

class ScriptHost;
struct ScriptContext;

// A bad argument or a refused call; its text becomes the Lua error message.
// With an argument index the message reads as Lua's own:
// "bad argument #2 to 'setPosition' (number expected, got nil)".
struct ArgError : std::runtime_error {
  using std::runtime_error::runtime_error;
  ArgError(int argIndex, const std::string& what) : std::runtime_error(what), arg(argIndex) {}
  int arg = 0;
};

using BindingFn = int (*)(lua_State* L);

// One published function: its Lua name, body, signature for the generated
// API list (`(x: number, y: number): boolean`) and a one-line description.
// Rows live in static arrays: the host keeps pointers to them.
struct Binding {
  const char* name;
  BindingFn fn;
  const char* signature;
  const char* doc;
};

// --- publishing ------------------------------------------------------------

// Sets each row as a function field of the table at `path` ("gt",
// "CommonPopup", "felt.FileUtils"), creating missing tables on the way.
void publishFunctions(lua_State* L, std::string_view path, std::span<const Binding> rows);

// A constant or table field for the API list (`gt.CommonZOrder`).
void publishValue(lua_State* L, std::string_view path, std::string_view name, const Value& value,
                  const char* doc);

// A class of C++ objects reached through handles. Methods are called with ':'
// on a handle and find their object with self<T>(); statics are fields of the
// class table (`felt.Button.create(...)`). The class table is published at
// `table`.`name`; a class with a base inherits the base's methods.
struct ClassSpec {
  const char* name;
  const char* base;
  std::span<const Binding> methods;
  std::span<const Binding> statics = {};
  const char* table = "felt";
};
void publishClass(lua_State* L, const ClassSpec& spec);

// Maps the C++ type T to a published class, so a T reaches Lua as a handle of
// that class whatever static type it was pushed as (a Button found by name
// comes back as a Button). `Root` is the type handles hold (Node for every
// node class; the class itself for a standalone one).
template <class T, class Root = Node>
void registerType(lua_State* L, const char* className);

// The type a handle of T holds: Node for every node class, else T itself. A
// standalone class hierarchy specialises it so its derived types share a root.
template <class T>
struct HandleRoot {
  using type = std::conditional_t<std::is_base_of_v<Node, T>, Node, T>;
};

// --- arguments (1-based, as in Lua; readers throw ArgError) ----------------

int argCount(lua_State* L);
bool isNoneOrNil(lua_State* L, int i);
std::int64_t argInteger(lua_State* L, int i);
namespace detail {
[[noreturn]] void throwNotNumber(lua_State* L, int i);
}
// Numbers are read by most methods, so their readers are inline.
inline double argNumber(lua_State* L, int i) {
  int ok = 0;
  const lua_Number value = lua_tonumberx(L, i, &ok);
  if (!ok) detail::throwNotNumber(L, i);
  return value;
}
inline float argFloat(lua_State* L, int i) {
  return static_cast<float>(argNumber(L, i));
}
// Lua truthiness: only nil and false are false.
bool argBool(lua_State* L, int i);
std::string argText(lua_State* L, int i);
std::int64_t optInteger(lua_State* L, int i, std::int64_t fallback);
double optNumber(lua_State* L, int i, double fallback);
float optFloat(lua_State* L, int i, float fallback);
bool optBool(lua_State* L, int i, bool fallback);
std::string optText(lua_State* L, int i, std::string_view fallback);
// Any Lua value as a Value (tables copied deeply, cycles refused).
Value argValue(lua_State* L, int i);
// A function argument as an owned reference (nil refused / nullopt).
LuaFunction argFunction(lua_State* L, int i);
std::optional<LuaFunction> optFunction(lua_State* L, int i);
// Geometry and colours are plain tables: {x=, y=}, {width=, height=},
// {x=, y=, width=, height=}, {r=, g=, b=[, a=]}.
Vec2 argVec2(lua_State* L, int i);
Size argSize(lua_State* L, int i);
Rect argRect(lua_State* L, int i);
Color3B argColor3B(lua_State* L, int i);
Color4B argColor4B(lua_State* L, int i);

// The object behind the handle at index 1 (the method's self), checked for
// class and liveness: a call on a destroyed node raises
// "attempt to call 'setPosition' on a destroyed Button ('Button_link')".
template <class T, class Root = Node>
T& self(lua_State* L, const char* method);
// A handle argument; null for nil with the opt form.
template <class T, class Root = Node>
std::shared_ptr<T> argObject(lua_State* L, int i);
template <class T, class Root = Node>
std::shared_ptr<T> optObject(lua_State* L, int i);

// --- results ---------------------------------------------------------------

void pushValue(lua_State* L, const Value& value);
void pushVec2(lua_State* L, Vec2 v);
void pushSize(lua_State* L, Size s);
void pushRect(lua_State* L, Rect r);
void pushColor3B(lua_State* L, Color3B c);
void pushColor4B(lua_State* L, Color4B c);
// A C++ object as its handle: one handle per object (== is identity), of
// the class registered for its dynamic type; nil for null. The handle holds
// the object as HandleRoot<T> (below).
template <class T>
void pushObject(lua_State* L, const std::shared_ptr<T>& object);

// Room for `pushes` more values on the stack. Lua leaves LUA_MINSTACK (20)
// free slots to every C function it calls and to the base level, so a
// callback pushing no more than half of that fits the margin of whatever
// frame it runs in; only a larger one asks Lua (asking costs a bus callback
// a tenth of its time).
inline bool roomFor(lua_State* L, int pushes) {
  return pushes <= LUA_MINSTACK / 2 || lua_checkstack(L, pushes);
}

// --- the host --------------------------------------------------------------

ScriptHost& hostOf(lua_State* L);
// The shell's services, as the app handed them to the host.
ScriptContext& contextOf(lua_State* L);

}  // namespace felt::script

#include "script/lua_bind_inl.h"
