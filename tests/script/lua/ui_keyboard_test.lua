-- The keypad types digits into a Lua callback and closes at its limit; a
-- touch outside the panel closes it with the digits so far.
-- expect-output: ui keyboard test passed

local director = felt.Director.getInstance()
local scene = felt.Scene.create("CCMainScene")
director:replaceScene(scene)
director:step(0)

local taps = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "support/taps.lua")
local tap, tapAt = taps.tap, taps.tapAt

local heard = {}
local keyboard = gt.showKeyboard(3, function(digits, closing)
  heard[#heard + 1] = closing and (digits .. "!") or digits
end)
assert(keyboard:getParent() == scene and keyboard:getName() == "Keyboard")
for _, key in ipairs({"number_1", "number_2", "number_3"}) do
  tap(gt.seekNodeByName(keyboard, key))
end
assert(table.concat(heard, ",") == "1,12,123,123!", table.concat(heard, ","))
assert(keyboard:isDestroyed() and scene:getChildByName("Keyboard") == nil, "the keypad closed at its limit")

heard = {}
local prefilled = gt.showKeyboard(4, function(digits, closing)
  heard[#heard + 1] = closing and (digits .. "!") or digits
end, "12")
tap(gt.seekNodeByName(prefilled, "number_3"))
tap(gt.seekNodeByName(prefilled, "number_del"))
tapAt(2, 2)
assert(table.concat(heard, ",") == "123,12,12!", table.concat(heard, ","))
assert(prefilled:isDestroyed(), "a touch outside closed it")

heard = {}
local silent = Keyboard:create(nil, function(digits, closing)
  heard[#heard + 1] = closing and (digits .. "!") or digits
end)
scene:addChild(silent)
tap(gt.seekNodeByName(silent, "number_5"))
tap(gt.seekNodeByName(silent, "number_6"))
assert(#heard == 0, "without a limit the digits are taken silently")
silent:removeSelf()
assert(table.concat(heard, ",") == "56!", "and reported when it closes")
print("ui keyboard test passed")
