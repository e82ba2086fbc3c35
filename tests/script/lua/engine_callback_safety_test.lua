-- Callbacks that remove their own node or replace themselves finish their
-- call; a destroyed node drops every Lua function it held.
local director = felt.Director.getInstance()
local touches = director:getTouchDispatcher()
local scene = felt.Scene.create("SafetyScene")
director:replaceScene(scene)
director:step(0)

-- A click handler that removes its own button.
local button = felt.Button.create("rcommon/newPopup/ui_button_yes.png")
button:setPosition(400, 300)
scene:addChild(button)
local clicked = 0
button:addClickEventListener(function(sender)
  sender:removeFromParent()
  clicked = clicked + 1
  assert(sender:isDestroyed())
end)
touches:touchBegan(400, 300)
touches:touchEnded(400, 300)
assert(clicked == 1 and button:isDestroyed())
local ok, err = pcall(button.setPosition, button, 1, 2)
assert(not ok and err:find("destroyed"), "a call on the removed button is an error: " .. tostring(err))

-- A touch listener that replaces its own handler and removes its node.
local panel = felt.Node.create()
panel:setContentSize({width = 200, height = 200})
scene:addChild(panel)
local listener = felt.TouchListener.create()
local began, ended = 0, 0
listener:onTouchBegan(function(touch)
  began = began + 1
  listener:onTouchBegan(function() began = began + 100 return true end)
  return true
end)
listener:onTouchEnded(function(touch)
  ended = ended + 1
  assert(touch:getLocation().x == 50)
  panel:removeFromParent()
end)
panel:addTouchListener(listener)
touches:touchBegan(50, 50)
touches:touchEnded(50, 50)
assert(began == 1 and ended == 1 and panel:isDestroyed())
touches:touchBegan(50, 50)
touches:touchEnded(50, 50)
assert(began == 1, "the destroyed node's listener is gone")

-- A node timer that removes its node.
local holder = felt.Node.create()
scene:addChild(holder)
local fired = 0
holder:schedule(function()
  fired = fired + 1
  holder:removeFromParent()
end, 0)
director:step(1 / 60)
director:step(1 / 60)
assert(fired == 1 and holder:isDestroyed())

-- Create-and-remove cycles leave no Lua function held by C++: every
-- widget's handlers went with its cleanup.
collectgarbage()
local function cycle()
  local b = felt.Button.create("rcommon/newPopup/ui_button_yes.png")
  b:addClickEventListener(function() return b end)
  b:addTouchEventListener(function() return b end)
  local t = felt.TableView.create({width = 10, height = 10})
  t:setNumberOfCellsHandler(function() return t and 0 end)
  t:setCellAtIndexHandler(function() return nil end)
  local e = felt.EditBox.create({width = 10, height = 10})
  e:registerScriptEditBoxHandler(function() return e end)
  local l = felt.TouchListener.create()
  l:onTouchBegan(function() return l ~= nil end)
  local n = felt.Node.create()
  n:addTouchListener(l)
  b:addChild(t)
  b:addChild(e)
  b:addChild(n)
  scene:addChild(b)
  b:removeFromParent()
end
cycle()
director:step(1 / 60)
collectgarbage()
local base = felt.liveRefs()
for _ = 1, 20 do cycle() end
director:step(1 / 60)
collectgarbage()
assert(felt.liveRefs() == base, "references back at their baseline: " .. felt.liveRefs() .. " vs " .. base)
print("callback safety test passed")
