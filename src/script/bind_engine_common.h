#pragma once

// What the engine's binding files share: the handle root of the action
// family, readers for the engine's enums, and the shell's engine services.

#include <concepts>
#include <cstdint>
#include <string>

#include "engine/action.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "script/lua_bind.h"
#include "script/script_context.h"

namespace felt::script {

// Every action is held as an Action, whatever its class, so one handle
// serves wherever an action is taken (a Sequence of a MoveTo and a CallFunc).
template <class T>
requires(std::derived_from<T, Action> && !std::same_as<T, Action>) struct HandleRoot<T> {
  using type = Action;
};

// An enum given as its number (the constants published beside the class);
// numbers outside 0..last are refused.
template <class E>
E argEnum(lua_State* L, int i, E last, const char* what) {
  std::int64_t n = argInteger(L, i);
  if (n < 0 || n > static_cast<std::int64_t>(last))
    throw ArgError(i, std::string(what) + " expected, got " + std::to_string(n));
  return static_cast<E>(n);
}

template <class E>
E optEnum(lua_State* L, int i, E fallback, E last, const char* what) {
  return isNoneOrNil(L, i) ? fallback : argEnum(L, i, last, what);
}

inline Assets& assetsOf(lua_State* L) {
  return contextOf(L).assets;
}
inline Director& directorOf(lua_State* L) {
  return contextOf(L).director;
}

// The absolute path for a change to the disk that a script asks for, or ""
// when the path leaves the writable directory: script paths are often built
// from downloaded names, and nothing a script does may touch other files.
std::string writableTarget(lua_State* L, const std::string& path);

}  // namespace felt::script
