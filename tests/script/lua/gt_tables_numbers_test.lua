-- gt's table fields are plain Lua tables to every standard function and to
-- the shell's JSON; whole numbers of gt read back as integers.
-- expect-output: gt tables and numbers test passed

-- Whole numbers: written, defaults and lists.
local wholeCases = {
  {"totalGold", 1500, "1500"},
  {"totalGold", 1500.0, "1500"},
  {"depositGold", 0, "0"},
  {"razorPayAmount", 99.5, "99.5"},
  {"shopActiveStartTime", 1700000000.0, "1700000000"},
}
for _, case in ipairs(wholeCases) do
  local field, value, shown = case[1], case[2], case[3]
  gt[field] = value
  assert(tostring(gt[field]) == shown, field .. " reads back as " .. tostring(gt[field]))
end
assert(math.type(gt.canWithDrawGold) == "integer", "a whole default is an integer")
assert(math.type(gt.shopCostList[1]) == "integer" and gt.shopCostList[1] == 100)
gt.totalGold = 100
assert(string.format("Rs %s", gt.totalGold) == "Rs 100")
assert(("Rs " .. gt.totalGold) == "Rs 100")
local label = felt.Label.createWithSystemFont("Rs " .. gt.totalGold, "", 20)
assert(label:getString() == "Rs 100", label:getString())

-- userInfo as a plain table.
gt.userInfo = {UserID = 7, NickName = "ravi", cards = {3, 1, 2}}
local info = gt.userInfo
assert(info == gt.userInfo, "one table while C++ keeps the same one")
assert(next(info) ~= nil, "next sees the entries")
assert(rawget(info, "UserID") == 7 and math.type(rawget(info, "UserID")) == "integer")
local keys = {}
for key in pairs(info) do keys[#keys + 1] = key end
table.sort(keys)
assert(table.concat(keys, ",") == "NickName,UserID,cards", table.concat(keys, ","))
assert(#info.cards == 3 and rawlen(info.cards) == 3)
table.insert(info.cards, 9)
table.sort(info.cards)
assert(table.concat(info.cards, " ") == "1 2 3 9")
assert(select("#", table.unpack(info.cards)) == 4)
assert(table.remove(info.cards) == 9)
local decoded = felt.json.decode(felt.json.encode(info))
assert(decoded.UserID == 7 and decoded.NickName == "ravi" and #decoded.cards == 3, felt.json.encode(info))
assert(getmetatable(info) == nil, "no metatable: nothing hides the entries")

-- The lists and the address record behave the same.
local costs = gt.shopCostList
assert(#costs == 6 and rawget(costs, 6) == 8000 and select(2, next(costs)) == 100)
assert(felt.json.encode(costs) == "[100,500,1000,3000,5000,8000]", felt.json.encode(costs))
gt.LoginServer = {ip = "127.0.0.1", port = "30202"}
local address = gt.LoginServer
assert(rawget(address, "ip") == "127.0.0.1" and next(address) ~= nil)
assert(felt.json.decode(felt.json.encode(address)).port == "30202")
assert(gt.debugChannelApk.channelId == 10049 and rawget(gt.debugChannelApk, "useDebug") == false)

-- A table assigned to gt is the table read back.
local daily = {days = {1, 2}}
gt.DaliyConfig = daily
assert(gt.DaliyConfig == daily)

-- A whole float is taken where an integer is wanted; a fraction gets a clear error.
local scene = felt.Scene.create()
local integerCases = {
  {function() return gt.createMaskLayer(gt.MASK_LAYER_OPACITY * 0.5) end, nil},
  {function() return gt.createMaskLayer(80.5) end, "bad argument #1 to 'createMaskLayer' (number has no integer representation)"},
  {function() gt.autoChangeIpMax = 4.0 return gt.autoChangeIpMax == 4 and math.type(gt.autoChangeIpMax) == "integer" end, nil},
  {function() gt.autoChangeIpMax = 2.5 end, "gt.autoChangeIpMax takes an integer, got 2.5"},
  {function() scene:setOpacity(127.0) return scene:getOpacity() == 127 end, nil},
  {function() scene:setOpacity(127.5) end, "bad argument #1 to 'setOpacity' (number has no integer representation)"},
  {function() scene:addChild(felt.Node.create(), 3.0) return true end, nil},
}
for i, case in ipairs(integerCases) do
  local ok, result = pcall(case[1])
  if case[2] then
    assert(not ok and result:find(case[2], 1, true), "case " .. i .. ": " .. tostring(result))
  else
    assert(ok and result, "case " .. i .. ": " .. tostring(result))
  end
end

print("gt tables and numbers test passed")
