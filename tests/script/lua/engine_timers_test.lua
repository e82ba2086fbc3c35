-- Script timers on the manual clock: repeating, one-shot, paused, and a
-- timer that unschedules itself from inside its own call.
local director = felt.Director.getInstance()
local scheduler = director:getScheduler()
local function frames(n) for _ = 1, n do director:step(1 / 60) end end

local ticks, id = 0, nil
id = scheduler:scheduleScriptFunc(function(dt)
  ticks = ticks + 1
  assert(dt > 0.2 and dt < 0.3, "the time since it last fired: " .. dt)
  if ticks == 3 then scheduler:unscheduleScriptEntry(id) end
end, 0.25, false)
assert(scheduler:isScheduled(id))
frames(61)
assert(ticks == 3, "it stopped itself after three ticks, got " .. ticks)
assert(not scheduler:isScheduled(id))

local once = 0
local onceId = scheduler:scheduleOnce(function() once = once + 1 end, 0.1)
frames(30)
assert(once == 1 and not scheduler:isScheduled(onceId), "a one-shot timer fires once and is gone")

local paused = 0
local p = scheduler:scheduleScriptFunc(function() paused = paused + 1 end, 0, true)
frames(5)
assert(paused == 0, "a paused timer does not run")
scheduler:setEntryPaused(p, false)
frames(5)
assert(paused == 5, "every frame once resumed, got " .. paused)
scheduler:unscheduleScriptEntry(p)
scheduler:unscheduleScriptEntry(p)  -- a second time is ignored
frames(2)
assert(paused == 5)

-- A timer scheduled from a timer waits for the next frame.
local order = {}
scheduler:scheduleOnce(function()
  order[#order + 1] = "outer"
  scheduler:scheduleOnce(function() order[#order + 1] = "inner" end, 0)
end, 0)
frames(1)
assert(#order == 1)
frames(1)
assert(order[2] == "inner")

-- Node timers end with the node; frame counters move with the frames.
local scene = felt.Scene.create("TimerScene")
director:replaceScene(scene)
local before = director:getTotalFrames()
frames(3)
assert(director:getTotalFrames() == before + 3)
assert(not pcall(scheduler.scheduleScriptFunc, scheduler, function() end, -1))
print("timers test passed")
