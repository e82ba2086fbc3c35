// The shell's string.find, match, gmatch and gsub give what Lua's own give,
// results and errors alike: each case runs in the shell's state and in a
// plain Lua state with the standard libraries, and the two answers match.

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "script_shell.h"

namespace felt::test {
namespace {

// Evaluates `expression` under pcall and shows every result with its type.
constexpr const char* kShow = R"lua(
  local expression = ...
  local function show(...)
    local out = {}
    for i = 1, select("#", ...) do
      local v = select(i, ...)
      out[#out + 1] = type(v) .. ":" .. string.format("%q", v)
    end
    return table.concat(out, " ")
  end
  local chunk = assert(load("return " .. expression, "=case"))
  return show(pcall(chunk))
)lua";

// gmatch's matches, each capture set joined by ",", sets by ";".
constexpr const char* kAll = R"lua(
  function all(s, p, init)
    local out = {}
    for a, b, c in string.gmatch(s, p, init) do
      out[#out + 1] = tostring(a) .. "," .. tostring(b) .. "," .. tostring(c)
    end
    return table.concat(out, ";")
  end
)lua";

std::string answer(lua_State* L, const std::string& expression) {
  if (luaL_loadstring(L, kShow) != LUA_OK) return "load failed";
  lua_pushstring(L, expression.c_str());
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) return std::string("raised: ") + lua_tostring(L, -1);
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

const std::vector<std::string> kCases = {
    // find: plain, special characters, start positions
    "string.find('hello world', 'o w')",
    "string.find('hello', 'l', -2)",
    "string.find('hello', 'l', 0)",
    "string.find('hello', 'l', -100)",
    "string.find('hello', '', 10)",
    "string.find('hello', '', 6)",
    "string.find('a.b', '.', 1, true)",
    "string.find('a+b', '+', 1, true)",
    "string.find('a\\0b', '\\0')",
    "string.find('a\\0b', '%z')",
    "string.find('', '')",
    "string.find('abc', 'bcd', 1, true)",
    "string.find('abcabc', 'c', 4)",
    "string.find('x', 'x', 2)",
    // classes and sets
    "string.match('  key = value  ', '^%s*(%w+)%s*=%s*(.-)%s*$')",
    "string.match('Hex: 0x1F!', '0x(%x+)')",
    "string.match('ABCdef', '%u+')",
    "string.match('ABCdef', '%U+')",
    "string.match('tab\\there', '%c')",
    "string.match('a1-b2', '[%a%d]+')",
    "string.match('a1-b2', '[^%a]+')",
    "string.match('x]y', '[]]')",
    "string.match('x-y', '[a-]')",
    "string.match('q', '[a-z]')",
    "string.match('Q', '[a-z]')",
    "string.match('\\200\\201a', '[\\128-\\255]+')",
    "string.match('%', '%%')",
    "string.match('a.b', '%.')",
    "string.match('punct!?', '%p+')",
    "string.match('  x', '%S')",
    "string.match('é', '.')",
    // every byte against every class, and in sets
    "(function() local out = {} for _, k in ipairs({'a', 'c', 'd', 'g', 'l', 'p', 's', 'u', 'w', 'x', 'z', "
    "'A', 'C',"
    " 'D', 'G', 'L', 'P', 'S', 'U', 'W', 'X', 'Z', '.', '#'}) do local n, m = 0, 0 for b = 0, 255 do"
    " if string.find(string.char(b), '%' .. k) then n = n + b end"
    " if string.find(string.char(b), '[_%' .. k .. ']') then m = m + b end end"
    " out[#out + 1] = k .. n .. '/' .. m end return table.concat(out, ' ') end)()",
    // quantifiers and anchors
    "string.match('aaab', 'a-b')",
    "string.match('aaab', 'a*')",
    "string.match('aaab', 'a+')",
    "string.match('b', 'a?b')",
    "string.match('ab', 'a?b')",
    "string.match('xaaa', '^a')",
    "string.match('aaa$', 'a$')",
    "string.match('a$b', 'a$b')",
    "string.match('abc', 'c$')",
    "string.match('hello', '()ll()')",
    "string.match('hello', '(h)(e)(l)(l)(o)')",
    "string.match('abab', '(ab)%1')",
    "string.match('abba', '(a)(b)%2%1')",
    "string.match('f(a(b)c)d', '%b()')",
    "string.match('no close (', '%b()')",
    "string.match('THE (quick) fox', '%f[%a]%a+')",
    "string.match('THE (quick) fox', '%f[%l]%a+')",
    "string.match('end', '%f[%z]')",
    "string.match('word', '%f[%w]%w+%f[%W]')",
    "string.match('hello', '')",
    "string.match('hello', 'l', 4)",
    "string.match('hello', '(l)(l)', -3)",
    "string.match('aXb', 'a.b')",
    // gmatch
    "all('one two  three', '%a+')",
    "all('k=v, a=b', '(%w+)=(%w+)')",
    "all('abc', '')",
    "all('abc', '.-')",
    "all('abc', 'x*')",
    "all('hello', '()l')",
    "all('^a^a', '^a')",
    "all('abcabc', 'b', 3)",
    "all('abc', '.', 10)",
    "all('abc', '.', -1)",
    // gsub
    "string.gsub('hello world', 'o', '0')",
    "string.gsub('hello world', '(o)', '[%1]')",
    "string.gsub('hello', '', '-')",
    "string.gsub('hello', 'l', 'L', 1)",
    "string.gsub('hello', 'l', 'L', 0)",
    "string.gsub('hello', '^h', 'H')",
    "string.gsub('hhh', '^h', 'H')",
    "string.gsub('abc', '%w', '%0%0')",
    "string.gsub('abc', '%w', '%%')",
    "string.gsub('abc', '(a)(b)', '%2%1')",
    "string.gsub('abc', '()b', '%1')",
    "string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7})",
    "string.gsub('$name $none', '%$(%w+)', {name = false})",
    "string.gsub('a b', '%w', function(c) return c:upper() end)",
    "string.gsub('a b', '%w', function(c) return nil end)",
    "string.gsub('a b', '%w', 5)",
    "string.gsub('abc', '.', {a = 1, b = true})",
    "string.gsub('abc', 'b', function() return {} end)",
    "string.gsub('x', 'x', '%2')",
    "string.gsub('x', 'x', '%')",
    "string.gsub('x', 'x', '%q')",
    "string.gsub('abc', '', '')",
    "string.gsub('', '', 'x')",
    "string.gsub('a.b.c', '%.', '/', 2.0)",
    // errors
    "string.find('a', '%')",
    "string.find('a', '[a')",
    "string.find('a', '[^')",
    "string.find('a', '(a')",
    "string.find('a', 'a)')",
    "string.find('a', '%1')",
    "string.find('aa', '(a)%2')",
    "string.find('a', '%b')",
    "string.find('a', '%f')",
    "string.find('a', '%fa')",
    "string.match('a', '(()')",
    "string.match(('a'):rep(300), ('a?'):rep(300))",
    "string.find('a', ('()'):rep(33))",
    "string.gsub('a', 'a', true)",
    "string.gsub('a', 'a')",
    "string.find()",
    "string.find('a', {})",
    "string.gsub('abc', '.', 'x', 'many')",
    "string.match('a', 'a', 'one')",
    "('x'):find('x', 1.5)",
};

TEST(BoundedPatterns, GiveWhatLuasOwnGiveForResultsAndErrors) {
  ScriptShell s;
  lua_State* reference = luaL_newstate();
  luaL_openlibs(reference);
  ASSERT_EQ(luaL_dostring(reference, kAll), LUA_OK);
  ASSERT_TRUE(s.run(kAll));
  for (const std::string& expression : kCases) {
    const std::string expected = answer(reference, expression);
    EXPECT_EQ(answer(s.L(), expression), expected) << expression;
  }
  lua_close(reference);
  EXPECT_EQ(s.host().errorCount(), 0u) << s.console();
}

}  // namespace
}  // namespace felt::test
