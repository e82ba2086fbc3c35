-- Popups: their buttons call Lua and close (or stay open when asked), the
-- open count is read live, a delayed popup comes later, a game popup counts
-- on its own.
-- expect-output: ui popup test passed

local director = felt.Director.getInstance()
local scene = felt.Scene.create("CCLoginScene")
director:replaceScene(scene)
director:step(0)

local taps = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "support/taps.lua")
local tap = taps.tap

assert(CommonPopup.retainCount == 0, "no popup open at start")
assert(CommonPopup.TitleID.notice == "Common/popup/tiltle_img_Not.png")
assert(CommonPopup.ColorID.purple == "purple")

local heard = {}
local popup = CommonPopup:create(CommonPopup.TitleID.notice, "Leave the table?", nil, nil,
  {btnText = "Stay", clickRemoveSelf = false, callback = function() heard[#heard + 1] = "stay" end},
  {btnText = "Leave", callback = function() heard[#heard + 1] = "leave" end})
assert(popup:getParent() == scene, "the popup adds itself to the running scene")
assert(popup:getLocalZOrder() == gt.CommonZOrder.TIPS_VIEW)
assert(popup:getName() == "CommonPopup")
assert(CommonPopup.retainCount == 1 and popup.retainCount == 1, "the count is live")
assert(gt.seekNodeByName(popup, "btn_middle"):isVisible() == false, "a slot without a table has no button")

tap(gt.seekNodeByName(popup, "btn_left"))
assert(heard[1] == "stay" and popup:getParent() == scene, "clickRemoveSelf false keeps the popup open")
tap(gt.seekNodeByName(popup, "btn_right"))
assert(heard[2] == "leave" and popup:isDestroyed(), "the right button ran Lua, then closed the popup")
assert(CommonPopup.retainCount == 0, "closing lowers the count")

local closing = CommonPopup.create(nil, "Closed by its close button")
local close = closing:getCloseBtn()
assert(close and close:getName() == "Button_close")
tap(close)
assert(closing:isDestroyed(), "the close button closes")

local game = GameCommonPopup:create(nil, "At the table", nil, nil, nil, nil, {btnText = "OK"})
assert(game:getName() == "GameCommonPopup")
assert(GameCommonPopup.retainCount == 1 and CommonPopup.retainCount == 0, "each class counts its own")
tap(gt.seekNodeByName(game, "btn_middle"))
assert(GameCommonPopup.retainCount == 0)

gt.delayCommonPopup(0.2, false, nil, "Later")
assert(scene:getChildByName("CommonPopup") == nil, "not yet")
director:step(0.1)
director:step(0.15)
local later = scene:getChildByName("CommonPopup")
assert(later, "the delayed popup is up")
assert(later:getCloseBtn():isVisible() == false, "isShowClose false hides the close button")
print("ui popup test passed")
