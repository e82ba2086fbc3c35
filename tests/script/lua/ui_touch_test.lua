-- Mask layers, press listeners, panel animations and the layer stack call
-- Lua: a mask tells its callback and swallows the touch, a button's listener
-- gets its sender, a panel's pop-in completion runs, a popped layer's
-- destroy runs.
-- expect-output: ui touch test passed

local director = felt.Director.getInstance()
local scene = felt.Scene.create("CCMainScene")
director:replaceScene(scene)
director:step(0)

local taps = dofile(debug.getinfo(1, "S").source:match("^@(.*[/\\])") .. "support/taps.lua")
local tap = taps.tap

local below = felt.Button.create("rcommon/newPopup/ui_button_yes.png")
below:setPosition(300, 300)
scene:addChild(below)
local clicks, senders = 0, {}
gt.addBtnPressedListener(below, function(sender)
  clicks = clicks + 1
  senders[#senders + 1] = sender
end, nil, nil, false)
tap(below)
assert(clicks == 1 and senders[1] == below, "the listener hears its own button")

local data = {seat = 3}
local attached
gt.addClickEventListenerbtn(below, function(sender, attachData) attached = attachData end, data)
tap(below)
assert(attached == data, "attachData comes back as the very table")

local touched
local mask = gt.createMaskLayer(0, function(layer) touched = layer end)
scene:addChild(mask)
tap(below)
assert(touched == mask, "the mask's callback hears the touch with the layer")
assert(attached == data and clicks == 1, "nothing below the mask got it")
gt.closeMaskLayer(mask)
assert(mask:isDestroyed())

local ok, message = pcall(gt.popupPanelAnimation, nil)
assert(not ok and message:find("panel should not be nil.", 1, true), message)
ok, message = pcall(gt.removePanelAnimation, felt.Node.create(), nil)
assert(not ok and message:find("panel and parentMaskLayer should not be nil.", 1, true), message)

local panel = felt.Node.create()
scene:addChild(panel)
local popped = false
gt.popupPanelAnimation(panel, function() popped = true end)
local shade = gt.createMaskLayer()
scene:addChild(shade)
local shown = felt.Node.create()
shade:addChild(shown)

local destroyed = {}
local lower, upper = felt.Node.create(), felt.Node.create()
function upper:destroy() destroyed[#destroyed + 1] = self end
gt.pushLayer(lower)
gt.pushLayer(upper)
assert(lower:isVisible() == false and upper:getParent() == scene, "pushing hides the layer below")
gt.popLayer()
assert(destroyed[1] == upper and lower:isVisible(), "popping destroys the top and shows the next")
gt.popLayer()
gt.popLayer()

assert(not popped, "the pop-in takes 0.2 s")
director:step(0.1)
director:step(0.15)
assert(popped, "the pop-in completion ran")
gt.removePanelAnimation(shown, shade, true)
director:step(0.1)
director:step(0.15)
assert(shade:getParent() == scene and not shade:isVisible(), "isHide keeps the mask, hidden")
print("ui touch test passed")
