-- Tables: keys, next and pairs, lengths, and the table library's edges.
local R = require("support.reference")

local t = {}
t[1], t[1.0], t[2^53] = "one", "one again", "big"
t["1"] = "text one"
print(t[1], t["1"], t[2^53], math.type(next({[3.0] = true})))
R.try("nil key", function() local x = {} x[nil] = 1 end)
R.try("nan key", function() local x = {} x[0/0] = 1 end)
print(({})[nil], ({})[0/0])

local keys = {}
for k in pairs({a = 1, b = 2, c = 3, 10, 20}) do keys[#keys + 1] = tostring(k) end
table.sort(keys)
print(table.concat(keys, " "))
local seq = {1, 2, 3}
for k in pairs(seq) do seq[k] = nil end
print(next(seq), #seq)
R.try("next with a bad key", next, {}, "absent")

local proxy = setmetatable({}, {__len = function() return 42 end, __index = function(_, i) return i <= 3 and i * 10 or nil end})
print(#proxy, rawlen(proxy), table.concat({table.unpack(proxy, 1, 3)}, ","))
print(#{n = 1}, #{1, 2, nil}, #"", #{[1] = 1, [2] = 2})

local packed = table.pack()
print(packed.n, table.unpack({1, 2, 3}, -1, 1))
print(table.concat({1, 2, 3}, ", ", 3, 2) == "", table.concat({"a"}, ", ", 1, 1))
local moved = table.move({1, 2, 3, 4, 5}, 2, 4, 1)
print(table.concat(moved, ","), table.concat(table.move({1, 2}, 1, 2, 3, {}), ",", 3, 4))
R.try("move too many", table.move, {}, 1, math.maxinteger, 2)
local big = {}
for i = 1, 1000 do big[i] = (i * 7919) % 1000 end
table.sort(big)
local sorted = true
for i = 2, #big do sorted = sorted and big[i - 1] <= big[i] end
print(sorted, big[1], big[1000])
local words = {"pear", "Apple", "fig", "apple"}
table.sort(words, function(a, b) return a:lower() < b:lower() or (a:lower() == b:lower() and a < b) end)
print(table.concat(words, " "))
R.try("sort mixed", table.sort, {1, "x"})
R.try("remove position", table.remove, {1, 2}, 5)
print(table.remove({1, 2}, 3), #table.pack(table.remove({}, 0)))

local weak = setmetatable({}, {__mode = "k"})
weak[{}] = true
collectgarbage()
collectgarbage()
print(next(weak) == nil)
