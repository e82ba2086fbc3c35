-- Single-touch listeners from Lua: the node drawn on top is asked first, a
-- swallowing claimer keeps the touch from those below, a disabled listener
-- is skipped, and only a claimer hears the later phases.
local director = felt.Director.getInstance()
local touches = director:getTouchDispatcher()
local scene = felt.Scene.create("TouchScene")
director:replaceScene(scene)
director:step(0)

local heard = {}
local function listenerOn(node, name, claim)
  local l = felt.TouchListener.create()
  l:onTouchBegan(function(t)
    heard[#heard + 1] = name .. ":began"
    return claim
  end)
  l:onTouchMoved(function(t) heard[#heard + 1] = name .. ":moved" end)
  l:onTouchEnded(function(t) heard[#heard + 1] = name .. ":ended" end)
  l:onTouchCancelled(function(t) heard[#heard + 1] = name .. ":cancelled" end)
  node:addTouchListener(l)
  return l
end

local below, above = felt.Node.create(), felt.Node.create()
scene:addChild(below, 1)
scene:addChild(above, 2)
local low = listenerOn(below, "below", true)
local high = listenerOn(above, "above", true)
assert(low:getOwner() == below and #above:getTouchListeners() == 1)

local function tap()
  heard = {}
  touches:touchBegan(10, 10)
  touches:touchMoved(12, 14)
  touches:touchEnded(12, 14)
  return table.concat(heard, " ")
end

-- Not swallowing: both claim, top first, both hear the rest.
assert(tap() == "above:began below:began above:moved below:moved above:ended below:ended", tap())
high:setSwallowTouches(true)
assert(high:isSwallowTouches())
assert(tap() == "above:began above:moved above:ended")
high:setEnabled(false)
assert(tap() == "below:began below:moved below:ended", "a disabled listener is skipped")
high:setEnabled(true)
above:setVisible(false)
assert(tap() == "below:began below:moved below:ended", "a hidden node's listener is skipped")
above:setVisible(true)

-- A listener that does not claim hears nothing more; a new touch cancels the old one.
local pass = listenerOn(felt.Node.create(), "unused", false)
high:onTouchBegan(function() heard[#heard + 1] = "above:declined" return false end)
assert(tap() == "above:declined below:began below:moved below:ended")
heard = {}
touches:touchBegan(10, 10)
touches:touchBegan(20, 20)
assert(heard[3] == "below:cancelled", table.concat(heard, " "))
touches:touchEnded(20, 20)

-- Touch objects carry where the finger went.
local seen
low:onTouchMoved(function(t) seen = {t:getId(), t:getStartLocation(), t:getLocation(), t:getDelta()} end)
touches:touchBegan(10, 10)
touches:touchMoved(15, 30)
touches:touchEnded(15, 30)
assert(seen[2].x == 10 and seen[3].y == 30 and seen[4].x == 5 and seen[4].y == 20)
assert(not touches:isTouchDown())

-- A fixed-priority listener below zero is asked before the scene.
local first = felt.TouchListener.create()
first:onTouchBegan(function() heard[#heard + 1] = "first" return false end)
assert(touches:addListenerWithFixedPriority(first, -1))
assert(not touches:addListenerWithFixedPriority(felt.TouchListener.create(), 0), "priority 0 is refused")
heard = {}
touches:touchBegan(10, 10)
touches:touchEnded(10, 10)
assert(heard[1] == "first", table.concat(heard, " "))
touches:removeListener(first)
below:removeTouchListener(low)
assert(#below:getTouchListeners() == 0 and pass)
print("touch test passed")
