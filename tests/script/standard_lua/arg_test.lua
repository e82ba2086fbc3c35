-- The script's arguments, as the standalone interpreter gives them.
-- args: one "two words" 3 --dashed
print(type(arg), #arg, arg[0], arg[1], arg[2], arg[3], arg[4], arg[5])
print(select("#", ...), ...)
local copy = {...}
print(copy[2] == arg[2], math.type(arg[3]), tonumber(arg[3]) + 1)
