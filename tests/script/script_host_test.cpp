/*
 * Covers the border between C++ and the Lua host: exceptions and bad arguments that become Lua
 * errors, uncaught errors that reach the trap, Lua functions held by C++, and handles to C++
 * objects. Errors a script catches with pcall must leave the host's error count alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/scene.h"
#include "script/lua_bind.h"
#include "script_shell.h"

namespace felt {
namespace {

using script::Binding;
using test::ScriptShell;

int gAlive = 0;
struct Counted {
  Counted() { ++gAlive; }
  ~Counted() { --gAlive; }
};

// Both locals need their destructors run when this throws. A Lua error raised by a long jump could
// skip them, and gAlive would then stay above 0. An argument of 1 gives the message "refused xxx";
// 0 returns normally with no results.
int throwsAfterAllocating(lua_State* L) {
  Counted counted;
  std::string text(200, 'x');
  if (script::argInteger(L, 1) > 0) throw std::runtime_error("refused " + text.substr(0, 3));
  return 0;
}

int needsNumber(lua_State* L) {
  lua_pushnumber(L, script::argNumber(L, 1) * 2);
  return 1;
}

const Binding kTestRows[] = {
    {"throwsAfterAllocating", throwsAfterAllocating, "(n: integer)", ""},
    {"needsNumber", needsNumber, "(n: number): number", ""},
};

TEST(ScriptHost, ACppExceptionBecomesALuaErrorAfterTheBodyUnwound) {
  ScriptShell s;
  script::publishFunctions(s.L(), "probe", kTestRows);
  // The trailing 1 and true make find search for plain text from the start, as parentheses would
  // otherwise be read as a pattern.
  EXPECT_TRUE(s.run(R"lua(
    local ok, message = pcall(probe.throwsAfterAllocating, 1)
    assert(not ok and message:find("throwsAfterAllocating: refused xxx", 1, true), message)
    local ok2, message2 = pcall(probe.needsNumber, "seven")
    assert(not ok2 and message2:find("bad argument #1 to 'needsNumber' (number expected, got string)", 1, true), message2)
    assert(probe.needsNumber(4) == 8)
  )lua"));
  EXPECT_EQ(gAlive, 0);
  EXPECT_EQ(s.host().errorCount(), 0u);
}

TEST(ScriptHost, AnErrorReachesTheTrapOnceWithItsTracebackAndTheHostGoesOn) {
  ScriptShell s;
  // The error is raised on the chunk's first line and the call is on its second, so the message
  // must say test.lua:1 and the traceback test.lua:2.
  EXPECT_FALSE(s.run("local function inner() error('deep failure') end\ninner()"));
  EXPECT_EQ(s.host().errorCount(), 1u);
  EXPECT_EQ(s.shell().errorTrap.trapCount(), 1u);
  const std::string console = s.console();
  EXPECT_NE(console.find("[LUA ERROR] test.lua:1: deep failure"), std::string::npos) << console;
  EXPECT_NE(console.find("stack traceback:"), std::string::npos);
  EXPECT_NE(console.find("test.lua:2: in main chunk"), std::string::npos) << console;
  EXPECT_TRUE(s.run("x = 1"));
  EXPECT_EQ(s.eval("x + 1"), Value(2));
}

TEST(ScriptHost, ACallbackHeldByCppDiesWithItsSlotAndIsHarmlessAfterTheHost) {
  // Declared outside the block so that it outlives the shell and its Lua state.
  script::LuaFunction kept;
  {
    ScriptShell s;
    // Counts are compared with this starting point, so references the shell already holds do not
    // matter.
    const std::size_t baseline = s.host().liveRefs();
    s.run("function callback(a, b) calls = (calls or 0) + a + b end");
    lua_getglobal(s.L(), "callback");
    script::LuaFunction callback = script::argFunction(s.L(), -1);
    lua_pop(s.L(), 1);
    EXPECT_EQ(s.host().liveRefs(), baseline + 1);
    EXPECT_TRUE(callback(2, 3));
    EXPECT_EQ(s.eval("calls"), Value(5));
    kept = callback;
    callback = {};
    // Clearing one of two copies must not free the slot, which both share; kept can still call,
    // taking calls from 5 to 7.
    EXPECT_EQ(s.host().liveRefs(), baseline + 1);
    EXPECT_TRUE(kept(1, 1));
    EXPECT_EQ(s.eval("calls"), Value(7));
  }
  // The state is closed: the reference does nothing and says so.
  EXPECT_FALSE(kept.valid());
  EXPECT_FALSE(kept(1, 2));
}

TEST(ScriptHost, OneHandlePerObjectOfItsDynamicClass) {
  ScriptShell s;
  Node::Ptr scene = Scene::create("CCMainScene");
  script::pushObject(s.L(), scene);
  lua_setglobal(s.L(), "a");
  script::pushObject<Node>(s.L(), scene);
  lua_setglobal(s.L(), "b");
  EXPECT_TRUE(s.run(R"lua(
    assert(a == b, "one handle per object")
    assert(b:getClassName() == "CCMainScene", "pushed as a Node, reached as the Scene it is")
  )lua"));
}

// Lua's local child outlives the object that removeFromParent destroys. Such a handle must be
// refused both as the receiver of a call and as an argument to another object's method, with the
// name set earlier still in the message.
TEST(ScriptHost, AStaleHandleRefusesCallsNamingMethodClassAndName) {
  ScriptShell s;
  EXPECT_TRUE(s.run(R"lua(
    local parent = felt.Node.create()
    local child = felt.Scene.create("X")
    child:setName("Button_link")
    parent:addChild(child)
    child:removeFromParent()
    assert(child:isDestroyed())
    local ok, message = pcall(child.setPosition, child, 1, 2)
    assert(not ok and message:find("attempt to call 'setPosition' on a destroyed Scene ('Button_link')", 1, true), message)
    local ok2, message2 = pcall(function() parent:addChild(child) end)
    assert(not ok2 and message2:find("bad argument #1 to 'addChild' (a destroyed Scene ('Button_link'))", 1, true), message2)
  )lua"));
  EXPECT_EQ(s.host().errorCount(), 0u) << s.console();
}

}  // namespace
}  // namespace felt
