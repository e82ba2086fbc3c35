-- Calls: proper tail calls, call syntax, methods, recursion and arity.
local R = require("support.reference")

local function countdown(n) if n == 0 then return "bottom" end return countdown(n - 1) end
print(countdown(200000))
local function even(n) if n == 0 then return true end return odd(n - 1) end
function odd(n) if n == 0 then return false end return even(n - 1) end
print(even(100001), odd(7))

local function echo(...) return ... end
print(echo"text", echo{1}[1], #echo[[long]], type(echo{}))
local object = {name = "obj"}
function object:greet(greeting) return greeting .. ", " .. self.name end
function object.static(x) return x * 2 end
print(object:greet("hi"), object.greet(object, "hey"), object.static(21), ("%d"):format(5))

local function fixed(a, b, c) return a, b, c end
print(fixed(1), fixed(1, 2, 3, 4))
print(select("#", fixed()))

local info = debug.getinfo(countdown, "S")
print(info.what, info.linedefined)
local traced = debug.traceback("tail", 1):match("%(%.%.%.tail calls%.%.%.%)") or "no tail marker"
print((function() return debug.traceback("t") end)():match("^t\n") ~= nil)

R.try("call a nil field", function() local t = {} return t.missing() end)
R.try("call a number", function() local n = 1 return n() end)
R.try("method on nil", function() local t return t:go() end)
R.try("deep recursion", function() local function f(n) return 1 + f(n + 1) end return f(1) end)
R.try("recursion through pcall", function()
  local function f() return select(2, pcall(f)) end
  return f()
end)
local ok, message = pcall(string.rep)
print(ok, message)
local callable = setmetatable({}, {__call = function(self, a, b) return a + b end})
print(callable(2, 3), pcall(callable, 1, 1))
print(traced ~= nil)
