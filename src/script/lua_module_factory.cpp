/*
 * Compiles a small Lua chunk of three helpers and wraps the functions it returns for C++ callers
 * that show a scene, read a module member or reload a module. load() runs the chunk anew at each
 * call, so the two closures of one factory share one set of functions, while a reload uses a set
 * of its own.
 */
#include "script/lua_module_factory.h"

#include <lua.hpp>
#include <memory>

#include "script/lua_bind.h"
#include "script/script_host.h"

namespace felt::script {

namespace {

// The order of the values returned at the end is the order load() relies on. In hotReload a name
// such as "ui/shop" becomes "ui.shop" before it is used as the key in package.loaded; assigning to
// one variable drops gsub's second result, the count.
constexpr const char* kFactorySource = R"lua(
local function showScene(module, arg)
  local M = require(module)
  if type(M) ~= "table" or type(M.create) ~= "function" then
    error("module '" .. module .. "' has no create", 0)
  end
  local scene = M.create(arg)
  if scene == nil then return false end
  if type(scene) == "userdata" and scene.getClassName then
    felt.Director.getInstance():replaceScene(scene)
  end
  return true
end

local function member(module, name)
  local M = require(module)
  if type(M) ~= "table" then return nil end
  return M[name]
end

-- keepState() of the old code hands its state to onReload(state) of the
-- new, before the old table takes the new fields (so what onReload sets is
-- what every holder of the module sees); a module with onReload has the
-- scene rebuilt only when it returns true.
local function hotReload(name)
  name = name:gsub("/", ".")
  local old = package.loaded[name]
  local kept
  if type(old) == "table" and type(old.keepState) == "function" then kept = old.keepState() end
  local new = reloadModule(name)
  local rebuild = true
  if type(new) == "table" and type(new.onReload) == "function" then rebuild = new.onReload(kept) == true end
  if type(old) == "table" and type(new) == "table" and old ~= new then
    for k, v in pairs(new) do old[k] = v end
    package.loaded[name] = old
  end
  return {rebuild = rebuild}
end

return showScene, member, hotReload
)lua";

struct FactoryFunctions {
  LuaFunction showScene, member, hotReload;
};

// The pointer returned is non-null even when the chunk fails to compile or run; its three
// functions then stay default-constructed.
std::shared_ptr<FactoryFunctions> load(ScriptHost& host) {
  lua_State* L = host.state();
  auto f = std::make_shared<FactoryFunctions>();
  if (luaL_loadbufferx(L, kFactorySource, std::char_traits<char>::length(kFactorySource), "@felt/modules.lua",
                       "t") != LUA_OK) {
    host.report(lua_tostring(L, -1), "");
    lua_pop(L, 1);
    return f;
  }
  // The last value returned lies on top of the stack, so the functions are taken in reverse:
  // hotReload, member, showScene.
  if (host.protectedCall(0, 3)) {
    f->hotReload = LuaFunction(LuaRef::fromTop(L));
    f->member = LuaFunction(LuaRef::fromTop(L));
    f->showScene = LuaFunction(LuaRef::fromTop(L));
  }
  return f;
}

}  // namespace

ModuleFactory moduleFactory(ScriptHost& host) {
  std::shared_ptr<FactoryFunctions> f = load(host);
  ModuleFactory factory;
  // The captured shared_ptr keeps the Lua functions referenced for as long as a copy of either
  // closure exists.
  factory.showScene = [f](const std::string& module, const Value& arg) {
    return f->showScene.call(module, arg).asBool(false);
  };
  factory.moduleMember = [f](const std::string& module, const std::string& member) {
    return f->member.call(module, member);
  };
  return factory;
}

bool hotReload(ScriptHost& host, const std::string& name, bool* rebuildScene) {
  const Value outcome = load(host)->hotReload.call(name);
  if (rebuildScene) *rebuildScene = outcome.get("rebuild").asBool(false);
  // The Lua function returns a table only at its very end, so a table here means that every step
  // of the reload ran.
  return outcome.isTable();
}

}  // namespace felt::script
