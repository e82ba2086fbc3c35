-- Callbacks that change their own slot while they run.
-- seconds: 0.5
-- expect-output: reentrancy test passed

local director = felt.Director.getInstance()
local scene = felt.Scene.create("ReentrancyScene")
director:replaceScene(scene)
local seen = {}

-- A node-event handler that replaces itself.
local replaced = felt.Node.create()
replaced:registerScriptHandler(function(event)
  seen.first = event
  replaced:registerScriptHandler(function(later) seen.second = seen.second or later end)
end)
scene:scheduleOnce(function()
  scene:addChild(replaced)
  replaced:removeFromParent()
end, 0.05)

-- A timer callback that removes its own node.
local doomed = felt.Node.create()
scene:addChild(doomed)
doomed:schedule(function()
  seen.removals = (seen.removals or 0) + 1
  doomed:removeFromParent()
end, 0, "self-removal")

-- A scheduler timer that unschedules itself.
local scheduler = director:getScheduler()
local id
id = scheduler:scheduleScriptFunc(function()
  seen.unscheduled = (seen.unscheduled or 0) + 1
  scheduler:unscheduleScriptEntry(id)
end, 0)

-- A listener that removes itself during a dispatch; the older one still runs.
local order = {}
local older, newer = {}, {}
gt.registerEventListener("Reentrant", older, function() order[#order + 1] = "older" end)
gt.registerEventListener("Reentrant", newer, function(self)
  order[#order + 1] = "newer"
  gt.removeTargetAllEventListener(self)
end)
gt.dispatchEvent("Reentrant")
gt.dispatchEvent("Reentrant")
assert(table.concat(order, ",") == "newer,older,older", table.concat(order, ","))

-- A listener that registers another: the new one waits for the next dispatch.
local late = {}
local grower = {}
gt.registerEventListener("Grow", grower, function()
  gt.registerEventListener("Grow", late, function() late.called = (late.called or 0) + 1 end)
end)
gt.dispatchEvent("Grow")
assert(late.called == nil)
gt.dispatchEvent("Grow")
assert(late.called == 1)

scene:scheduleOnce(function()
  assert(seen.first == "enter" and seen.second ~= nil, "the replacing handler got the next event")
  assert(seen.removals == 1, "the self-removing timer ran once")
  assert(doomed:isDestroyed())
  assert(seen.unscheduled == 1, "the self-unscheduling timer ran once")
  print("reentrancy test passed")
end, 0.3)
