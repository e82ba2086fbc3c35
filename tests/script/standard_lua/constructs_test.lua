-- Operators, control structures and table constructors.
local R = require("support.reference")

print(2 + 3 * 4 ^ 2 / 8, -2 ^ 2, not nil == true, 1 .. 2 .. 3, "a" .. "b" == "ab", 2 ^ 3 ^ 2)
print(1 and 2, nil and 1, false or "x", nil or false, 1 or error("not evaluated"), #"abc" + 1)
print(1 < 2 == true, "1" == 1, 0 == -0, 1 ~= 1.0, not 0, not "")

local t = {10, 20, 30, [10] = "ten", x = "x", [1.0 + 1] = "replaced?", "forty"}
print(#t, t[2], t[4], t[10], t.x, t[2.0], t["2"])
local function three() return 1, 2, 3 end
local packed = {three(), three()}
print(#packed, #{three(), nil}, #{(three())}, select("#", three(), three()))

-- Loops: numeric with integer and float steps, the edges of integers.
local out = {}
for i = 10, 1, -3 do out[#out + 1] = i end
for i = 1, 2, 0.5 do out[#out + 1] = i end
for i = math.maxinteger - 2, math.maxinteger do out[#out + 1] = i - math.maxinteger end
for i = 1, 0 do out[#out + 1] = "never" end
for i = 3, 1 do out[#out + 1] = "never" end
print(table.concat(out, " "))
R.try("zero step", function() for _ = 1, 10, 0 do end end)
R.try("text limit", function() for _ = 1, "x" do end end)

local n, seen = 0, {}
while true do
  n = n + 1
  if n % 2 == 0 then seen[#seen + 1] = n end
  if n >= 7 then break end
end
repeat local stop = n <= 0; n = n - 3 until stop
print(table.concat(seen, ","), n)

-- Closures capture a fresh variable per iteration.
local fns = {}
for i = 1, 3 do fns[i] = function() return i end end
print(fns[1](), fns[2](), fns[3]())

-- Multiple assignment evaluates every expression before assigning.
local a, b = 1, 2
a, b = b, a
local list = {1, 2}
local i = 1
i, list[i] = i + 1, 20
print(a, b, i, list[1], list[2])

-- Metamethods.
local V = {}
V.__index = V
V.__add = function(x, y) return setmetatable({v = x.v + y.v}, V) end
V.__eq = function(x, y) return x.v == y.v end
V.__lt = function(x, y) return x.v < y.v end
V.__le = function(x, y) return x.v <= y.v end
V.__len = function(x) return x.v end
V.__call = function(self, k) return self.v * k end
V.__concat = function(x, y) return "V" .. (type(x) == "table" and x.v or x) .. (type(y) == "table" and y.v or y) end
V.__tostring = function(x) return "V(" .. x.v .. ")" end
V.__unm = function(x) return setmetatable({v = -x.v}, V) end
V.__idiv = function() return "idiv" end
V.__band = function() return "band" end
V.__close = nil
local p, q = setmetatable({v = 1}, V), setmetatable({v = 2}, V)
print(tostring(p + q), p == q, p < q, p <= q, q > p, #q, q(10), p .. "!", "!" .. q, tostring(-p), p // q, p & 1)
local proxy = setmetatable({}, {__index = function(_, k) return k .. "?" end, __newindex = function(t, k, v) rawset(t, k, v * 2) end})
proxy.n = 21
print(proxy.n, proxy.missing, rawget(proxy, "missing"), rawequal(p, p), rawlen({1, 2}), rawlen("abc"))
local locked = setmetatable({}, {__metatable = "locked"})
print(getmetatable(locked))
R.try("protected metatable", setmetatable, locked, {})
local ordered = setmetatable({}, {__pairs = function() return function(_, k) if not k then return 1, "one" end end, nil, nil end})
for k, v in pairs(ordered) do print("pairs", k, v) end
local viaIndex = setmetatable({}, {__index = function(_, k) if k <= 3 then return k * k end end})
for k, v in ipairs(viaIndex) do io.write(k, "=", v, " ") end
print()

-- The table library.
local items = {5, 2, 8, 1, 9, 3}
table.sort(items)
print(table.concat(items, ","))
table.sort(items, function(x, y) return x > y end)
print(table.concat(items, ","), table.concat({}, ","), table.concat({1, 2.5, "x"}, "-", 2, 3))
table.insert(items, 1, 0)
table.insert(items, 100)
print(table.remove(items), table.remove(items, 1), #items, table.remove({}), table.unpack({1, 2, 3}, 2))
print(table.concat(table.move({1, 2, 3}, 1, 3, 2), ","), select("#", table.unpack({}, 1, 3)))
R.try("sort with bad order", table.sort, {3, 1, 2, 5, 4, 7, 6, 9, 8, 10, 12, 11}, function() return true end)
R.try("concat of a table", table.concat, {1, {}, 3})
R.try("insert position", table.insert, {1}, 5, 2)
