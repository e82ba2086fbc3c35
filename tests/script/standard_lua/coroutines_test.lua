-- Coroutines.
local R = require("support.reference")

local co = coroutine.create(function(a, b)
  local c = coroutine.yield(a + b)
  local d, e = coroutine.yield(c * 2)
  return d + e, "done"
end)
print(coroutine.resume(co, 1, 2))
print(coroutine.status(co), coroutine.resume(co, 10))
print(coroutine.resume(co, 3, 4))
print(coroutine.status(co), coroutine.resume(co))

local gen = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
print(gen(), gen(), gen())

print(coroutine.isyieldable(), select(2, coroutine.running()))
print(coroutine.wrap(function() return coroutine.isyieldable(), select(2, coroutine.running()) end)())

-- A yield crosses pcall, metamethods and iterators.
local across = coroutine.wrap(function()
  local ok, value = pcall(function() return coroutine.yield("inside pcall") end)
  local t = setmetatable({}, {__index = function(_, k) return coroutine.yield("inside __index " .. k) end})
  local got = t.key
  for v in coroutine.wrap(function() coroutine.yield("inner") end) do coroutine.yield(v) end
  return ok, value, got
end)
print(across())
print(across("resumed"))
print(across("indexed"))
print(across())

-- Errors inside coroutines.
local failing = coroutine.create(function() local x = nil; return x.field end)
print(coroutine.resume(failing))
print(coroutine.status(failing), coroutine.resume(failing))
local withTable = coroutine.create(function() error({reason = "table"}) end)
local ok, err = coroutine.resume(withTable)
print(ok, type(err), err.reason)
R.try("wrap rethrows", coroutine.wrap(function() error("from wrap") end))
R.try("yield outside", coroutine.yield, 1)
R.try("resume self", function() return coroutine.resume(coroutine.running()) end)
R.try("wrap dead", function() local f = coroutine.wrap(function() end); f(); f() end)

-- close runs pending to-be-closed variables.
local closed = {}
local suspended = coroutine.create(function()
  local x <close> = setmetatable({}, {__close = function() closed[#closed + 1] = "closed" end})
  coroutine.yield()
end)
coroutine.resume(suspended)
print(coroutine.close(suspended), coroutine.status(suspended), closed[1])
print(coroutine.close(coroutine.create(print)))
local erroredClose = coroutine.create(function() error("kept") end)
coroutine.resume(erroredClose)
print(coroutine.close(erroredClose))

-- Deep nesting of resumes.
local function nest(n)
  if n == 0 then return 0 end
  return select(2, coroutine.resume(coroutine.create(nest), n - 1)) + 1
end
print(nest(50))
