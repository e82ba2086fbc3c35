#!/usr/bin/env lua5.4
-- A first line starting with '#' is skipped by the script and by require,
-- and the lines keep their numbers.
local R = require("support.reference")
print("this line is", debug.getinfo(1, "l").currentline)
print("the module's line", R.lineOfReturn)
R.try("error position", error, "where", 1)
print(pcall(function() error("positioned") end))
print(load("#not skipped by load"))
