-- load with every form of its arguments.
local R = require("support.reference")

-- One argument: a text, or a function that hands out pieces.
print(load("return 1 + 1")())
local pieces = {"return ", "'pie", "ces'", nil}
local index = 0
print(load(function() index = index + 1; return pieces[index] end)())
print(load(function() return nil end) ~= nil)
local once = false
print(load(function() if not once then once = true; return "return 'until empty'" end return "" end)())
print(load(42) ~= nil, R.firstLine(select(2, load(42))))

-- Chunk names: the text itself by default, "=" as given, "@" as a file.
print(load("syntax error here"))
print(load("syntax error here", "=custom"))
print(load("syntax error here", "@file.lua"))
print(load(("x"):rep(80) .. " error"))
print(load("\n\nerror('line three')", "=lines") and select(2, pcall(load("\n\nerror('line three')", "=lines"))))
print(load(function() return nil end, "=reader") ~= nil, select(2, load(function() return "+" end, "=reader")))
print(select(2, load(function() local done; return (function() if done then return nil end done = true return "?" end)() end)))
print(load("return ...", "=n", "t")(1, 2))

-- Modes: "t" and "bt" take text; "b" refuses it in Lua's own words.
print(load("return 't'", "m", "t")(), load("return 'bt'", "m", "bt")())
print(load("return 'b'", "m", "b"))
print(load("return 'empty'", "m", ""))

-- env: the first upvalue of the chunk, also when it is nil.
local env = {y = 5}
print(load("y = y * 2; return y", "env", "t", env)(), env.y, rawget(_G, "y"))
R.try("nil env", load("return x", "nilenv", "t", nil))
print(load("return print", "noenv", "t", {})())
local noUpvalue = load("local a = 1; return a", "local", "t", {})
print(noUpvalue())

-- Errors of the reader come back as values.
print(pcall(function() return load(function() error("reader failed") end) end))
local _, tableError = pcall(function() return select(2, load(function() error({code = 7}) end)) end)
print(type(tableError), type(tableError) == "table" and tableError.code)
print(R.firstLine(select(2, load(function() return {} end))))
print(R.firstLine(select(2, load(("("):rep(1000) .. "1" .. (")"):rep(1000)))))

-- Bad arguments are raised, as standard load raises them.
R.try("chunk name of a wrong type", load, "return 1", {})
R.try("mode of a wrong type", load, "return 1", "m", {})
R.try("no chunk", load)
R.try("chunk of a wrong type", load, {})

R.removed("binary chunks by a reader", function()
  local code = string.dump(function() return "dumped" end)
  local done = false
  return load(function() if done then return nil end done = true return code end)() == "dumped"
end, function()
  local code = string.dump(function() return "dumped" end)
  local done = false
  local fn, why = load(function() if done then return nil end done = true return code end)
  return fn == nil and why:find("binary chunks are refused") ~= nil
end)
R.removed("binary chunks with mode b", function()
  return load(string.dump(function() return 1 end), "b", "b")() == 1
end, function()
  return load(string.dump(function() return 1 end), "b", "b") == nil
end)
