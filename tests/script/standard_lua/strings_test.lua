-- The string library and string values, as standard Lua has them.
local R = require("support.reference")

print(("hello"):upper(), ("HeLLo"):lower(), ("abc"):rep(3, "-"), ("abc"):rep(0), ("abc"):reverse())
print(("hello"):sub(2, -2), ("hello"):sub(-3), ("hello"):sub(0), ("hello"):sub(10), ("hello"):sub(3, 2))
print(("hello"):byte(1, -1))
print(string.char(72, 105, 0, 33):len(), #"a\0b", ("\0x"):byte(1, 2))
print(("a,b,,c"):find(",", 1, true), ("a.b"):find(".", 1, true), ("a.b"):find("%."), ("abc"):find("b", -1))
print(("key = value"):match("^(%w+)%s*=%s*(%w+)$"))
print(("  trim me  "):match("^%s*(.-)%s*$") .. "|")
print(("hello world from lua"):gsub("(%w+)", "<%1>"))
print(("hello"):gsub("", "-"))
print(("abc"):gsub("%w", {a = "1", b = 2, c = false}))
print(("x = 1, y = 2"):gsub("(%w+) = (%w+)", "%2 = %1"))
print(("f(a(b)c)d"):match("%b()"), ("THE (quick) fox"):find("%f[%a]%a+%f[%A]", 5))
print(("hello"):match("()ll()"))
for k, v in ("a=1, b=2, c=3"):gmatch("(%w+)=(%w+)") do io.write(k, v, ";") end
print()
for word in ("one two  three"):gmatch("%S+") do io.write("[", word, "]") end
print()
print(pcall(string.rep, "x", -1), ("x"):rep(3, ""))
R.try("bad pattern", string.find, "abc", "[a")
R.try("bad capture", string.gsub, "abc", "(a)", "%2")
R.try("malformed end", string.match, "abc", "%")
print(string.pack("<i4", 100):byte(1, -1))
print(string.unpack("<i4 >i2 z", string.pack("<i4 >i2 z", -2, 513, "zero")))
print(string.packsize("i4 i8 d"), string.unpack("s1", string.pack("s1", "short")))
R.try("pack overflow", string.pack, "i1", 300)

-- Coercions between strings and numbers.
print("10" + 1, "3.0" * 2, "0x10" + 0, 10 .. 20, "10" == 10, "abc" < "abd", "Z" < "a", "" < "a")
print(math.type("10" + 1), math.type("10" * 1.0), tonumber("  12  "), tonumber("1e2"), tonumber("0x1p4"))
print(tonumber("z", 36), tonumber("ff", 16), tonumber("8", 8), tonumber(""), tonumber("1 2"), tonumber("0x"))
R.try("arith on text", function() return "abc" + 1 end)
print(tostring(nil), tostring(true), tostring(12), tostring(-0.0), #tostring(print) > 0)

-- The string metatable: its __index is the string table.
print(getmetatable("").__index == string, ("x").len == string.len, ("x").nothing)

R.removed("writing into the string metatable", function()
  local meta = getmetatable("")
  meta.__tag = "set"
  local set = meta.__tag == "set"
  meta.__tag = nil
  return set
end, function()
  local ok, why = pcall(function() getmetatable("").__index = {} end)
  rawset(getmetatable(""), "__index", {})
  return not ok and why:find("read%-only") ~= nil and ("x"):upper() == "X"
end)

R.removed("loading string.dump output", function()
  return load(string.dump(function() return 7 end))() == 7
end, function()
  local fn, why = load(string.dump(function() return 7 end))
  return fn == nil and why:find("binary chunks are refused") ~= nil
end)

R.removed("reading the string metatable's C metamethods", function()
  return type(getmetatable("").__add) == "function"
end, function()
  return getmetatable("").__add == nil and "10" + 1 == 11
end)
