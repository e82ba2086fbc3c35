-- The sandbox's walls: each attack on the loader, the debug library and the
-- shared metatables ends in a clear error or a harmless stand-in, never a
-- crash, and the shell works on afterwards.
-- expect-output: sandbox walls test passed

local function refused(what, f, pattern)
  local ok, why = pcall(f)
  assert(not ok, what .. ": not refused")
  assert(tostring(why):find(pattern), what .. ": " .. tostring(why))
end

-- No path to a loader that takes bytecode: the loaders hold no upvalues, and
-- the debug functions that read upvalues, locals or the registry are gone.
for name, fn in pairs({load = load, loadfile = loadfile, dofile = dofile, getmetatable = getmetatable}) do
  assert(debug.getinfo(fn, "u").nups == 0, name .. " keeps an upvalue")
end
refused("debug.getupvalue(load, 1)", function() return debug.getupvalue(load, 1) end, "field 'getupvalue'")
refused("debug.getregistry()", function() return debug.getregistry() end, "field 'getregistry'")
refused("debug.sethook", function() debug.sethook(function() end, "l") end, "field 'sethook'")
refused("debug.getlocal", function() return debug.getlocal(2, 1) end, "field 'getlocal'")
assert(require("debug") == debug and package.loaded.debug == debug, "the full library is not left in package.loaded")
local kept = {}
for name in pairs(debug) do kept[#kept + 1] = name end
table.sort(kept)
assert(table.concat(kept, ",") == "getinfo,traceback", table.concat(kept, ","))

-- Crafted bytecode gets no further than the loader, in any form.
local dumped = string.dump(function() return 1 end)
local readers = {
  whole = function() local done; return function() if not done then done = true; return dumped end end end,
  byteAtATime = function()
    local i = 0
    return function() i = i + 1; return i <= #dumped and dumped:sub(i, i) or nil end
  end,
  afterEmptyPiece = function()
    local pieces, i = {"", dumped}, 0
    return function() i = i + 1; return pieces[i] end
  end,
}
for name, make in pairs(readers) do
  local fn, why = load(make())
  if name == "afterEmptyPiece" then
    -- An empty piece ends the chunk, as in standard Lua: nothing was read.
    assert(fn and fn() == nil, name)
  else
    assert(fn == nil and why:find("binary chunks are refused"), name .. ": " .. tostring(why))
  end
end
for _, mode in ipairs({"b", "bt", "t"}) do
  assert(load(dumped, "x", mode) == nil, "mode " .. mode)
end
-- Nor behind a first '#' line, which loadfile and require skip.
assert(felt.FileUtils.writeStringToFile("#!/bin/lua\n" .. dumped, "hashed_bytes.lua"))
local okHashed, hashedWhy = pcall(require, "hashed_bytes")
assert(not okHashed and hashedWhy:find("binary chunks are refused"), hashedWhy)
local hashedFn, hashedFileWhy = loadfile(felt.FileUtils.getWritablePath() .. "hashed_bytes.lua")
assert(hashedFn == nil and hashedFileWhy:find("binary chunk"), hashedFileWhy)

-- A handle cannot take another type's metatable, and never sees its own
-- C metamethods.
local node = felt.Node.create()
refused("debug.setmetatable(node, ...)", function() debug.setmetatable(node, getmetatable(io.stdout)) end,
        "field 'setmetatable'")
refused("setmetatable(node, ...)", function() setmetatable(node, getmetatable(io.stdout)) end, "table expected")
local fileMeta = getmetatable(io.stdout)
assert(fileMeta.__name == "FILE*" and fileMeta.__gc == nil and fileMeta.__close == nil, "C metamethods withheld")
assert(type(fileMeta.__index.write) == "function", "the methods read through")
assert(getmetatable(io.stdout) == fileMeta, "one stand-in per metatable")
local nodeMeta = getmetatable(node)
assert(nodeMeta.__gc == nil and nodeMeta.__newindex == nil and nodeMeta.__tostring == nil, "C metamethods withheld")
assert(nodeMeta.__name == "Node", tostring(nodeMeta.__name))
refused("writing a handle's metatable", function() nodeMeta.__index = {} end, "shared metatable")
refused("setmetatable on a stand-in", function() setmetatable(nodeMeta, {}) end, "protected metatable")
assert(getmetatable(nodeMeta) == false, "the stand-in's own metatable stays hidden")
refused("rawset into a stand-in's hidden table", function() rawset(getmetatable(nodeMeta), "x", 1) end, "table expected")
node.field = "peer"
local peerMeta = getmetatable(node)
assert(peerMeta.__gc == nil and node.field == "peer", "a handle with fields is guarded too")
node:setPosition(3, 4)
assert(node:getPositionX() == 3, "the handle still works")

-- The string metatable is read-only; rawset reaches only the stand-in.
local stringMeta = getmetatable("")
refused("writing the string metatable", function() stringMeta.__index = {} end, "shared metatable")
rawset(stringMeta, "__index", {upper = function() return "hijacked" end})
rawset(stringMeta, "__add", function() return "hijacked" end)
assert(("x"):upper() == "X" and "1" + 1 == 2, "strings are untouched")
assert(getmetatable("") == stringMeta)

-- gt keeps its metatable; its table fields are plain Lua tables, with no
-- C metamethods to reach: a metatable a module sets on one is its own and
-- gt still reads live.
local gtMeta = getmetatable(gt)
assert(type(gtMeta) == "table" and gtMeta.__index == nil, "gt's C metamethods withheld")
refused("setmetatable(gt, nil)", function() setmetatable(gt, nil) end, "protected metatable")
refused("writing gt's metatable", function() gtMeta.__newindex = nil end, "shared metatable")
gt.totalGold = 1500
assert(gt.totalGold == 1500, "gt still reads live")
local costs = gt.shopCostList
assert(getmetatable(costs) == nil, "a plain table")
setmetatable(costs, {__index = function() return 0 end})
assert(gt.shopCostList == costs and costs[1] == 100 and costs[99] == 0, "the module's own metatable")
setmetatable(costs, nil)

print("sandbox walls test passed")
