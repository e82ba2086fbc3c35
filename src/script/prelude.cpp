/*
 * Runs the embedded Lua chunks in array order, handing each the host internals; a chunk that does
 * not load is reported and the next still runs.
 */
#include "script/prelude.h"

#include <lua.hpp>
#include <string>

#include "script/script_host.h"

namespace felt::script {

void runPrelude(ScriptHost& host) {
  lua_State* L = host.state();
  // The private functions were published under a global that no module sees.
  lua_getglobal(L, kHostInternals);
  // Clearing the global before the first chunk runs is possible because the stack slot keeps the
  // value alive until the last pop.
  lua_pushnil(L);
  lua_setglobal(L, kHostInternals);
  const int internals = lua_gettop(L);
  for (std::size_t i = 0; i < kPreludeChunkCount; ++i) {
    const PreludeChunk& chunk = kPreludeChunks[i];
    const std::string name = std::string("@prelude/") + chunk.name + ".lua";
    if (luaL_loadbufferx(L, chunk.source, std::char_traits<char>::length(chunk.source), name.c_str(), "t") !=
        LUA_OK) {
      const std::string message = lua_tostring(L, -1);
      lua_pop(L, 1);
      host.report(message, "");
      continue;
    }
    lua_pushvalue(L, internals);
    host.protectedCall(1, 0);
  }
  lua_pop(L, 1);
}

}  // namespace felt::script
