-- Variable arguments, select and table.pack.
local R = require("support.reference")

local function count(...) return select("#", ...) end
local function pass(...) return ... end
print(count(), count(nil), count(nil, nil), count(pass(1, nil, 3)), count(pass()))
print(select(2, "a", "b", "c"), select(-1, "a", "b", "c"), select(-3, "a", "b", "c"))
R.try("select out of range", select, -4, "a", "b", "c")
R.try("select zero", select, 0, "a")
local packed = table.pack(1, nil, 3, nil)
print(packed.n, #{n = 0}, packed[3], table.unpack(packed, 1, packed.n))
local function tail(first, ...) return first, count(...), ... end
print(tail(1, 2, 3))
print((pass(1, 2, 3)))
local t = {pass(1, 2), pass(3, 4)}
print(#t, t[1], t[2], t[3])
local function vararg_in_table(...) local a = {...}; return #a, ... end
print(vararg_in_table("x", "y"))
print(string.format("%d %d", pass(4, 5, 6)))
print(math.max(pass(3, 9, 2)))
local function deep(n, ...) if n == 0 then return count(...) end return deep(n - 1, n, ...) end
print(deep(100))
print(pcall(pass, "through", "pcall"))
local big = {}
for i = 1, 250 do big[i] = i end
print(count(table.unpack(big)), select(250, table.unpack(big)))
R.try("too many results", function() return table.unpack({}, 1, 1e7) end)
print(count(...), ...)
