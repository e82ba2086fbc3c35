-- Locals, scopes, attributes and to-be-closed variables.
local R = require("support.reference")

local x = 1
do
  local x = x + 1
  print("inner", x)
end
print("outer", x)

local function counter()
  local n = 0
  return function() n = n + 1; return n end, function() return n end
end
local inc, get = counter()
inc(); inc()
print("shared upvalue", get())

local limit <const> = 10
print("const", limit * 2)
local fn, why = load("local a <const> = 1; a = 2", "=const")
print(fn, why)
print(type(load("local a <close> = 1", "=close")))
print(load("local a <unknown> = 1", "=attrib"))
R.try("not closable", load("local a <close> = {}"))
R.try("false is closable", load("local a <close> = false; return 'fine'"))

local log = {}
local function closer(name)
  return setmetatable({}, {__close = function(_, err) log[#log + 1] = name .. (err and (":" .. R.firstLine(err)) or "") end})
end
do
  local a <close> = closer("a")
  local b <close> = closer("b")
end
print(table.concat(log, " "))
log = {}
print(pcall(function()
  local c <close> = closer("c")
  error("boom", 0)
end))
print(table.concat(log, " "))
log = {}
local function early()
  local d <close> = closer("d")
  do return "returned" end
end
print(early(), table.concat(log, " "))
log = {}
for i in function(_, i) i = (i or 0) + 1; if i <= 2 then return i end end, nil, nil, closer("loop") do
  if i == 2 then break end
end
print(table.concat(log, " "))

-- Many locals and deep nesting compile as standard Lua decides.
local names = {}
for i = 1, 199 do names[i] = "v" .. i end
print(load("local " .. table.concat(names, ",") .. " = 1 return v1") ~= nil)
names[200] = "v200"
names[201] = "v201"
print(R.firstLine(select(2, load("local " .. table.concat(names, ",") .. " = 1", "=many"))))
