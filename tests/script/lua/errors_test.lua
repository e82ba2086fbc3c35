-- Every kind of callback that raises reaches the error trap once, with this
-- file and the line of the raise in its traceback, and the run goes on.
-- seconds: 0.6
-- expect-exit: 1
-- expect-count: 8 [LUA ERROR]
-- expect-match: errors_test.lua:[0-9]+: fails in a node timer
-- expect-match: errors_test.lua:[0-9]+: fails in a one-shot node timer
-- expect-match: errors_test.lua:[0-9]+: fails in a scheduler timer
-- expect-match: errors_test.lua:[0-9]+: fails in a node event
-- expect-match: errors_test.lua:[0-9]+: fails in a class onEnter
-- expect-match: errors_test.lua:[0-9]+: fails in a bus listener
-- expect-match: errors_test.lua:[0-9]+: fails in an action callback
-- expect-match: errors_test.lua:[0-9]+: fails in the main chunk's callee
-- expect-output: errors test passed

local director = felt.Director.getInstance()
local scene = felt.Scene.create("ErrorsScene")
director:replaceScene(scene)

local ranAfter = {}

local repeating = felt.Node.create()
scene:addChild(repeating)
local fired = 0
repeating:schedule(function()
  fired = fired + 1
  if fired == 1 then error("fails in a node timer") end
  ranAfter.timer = true
end, 0, "repeat")

scene:scheduleOnce(function() error("fails in a one-shot node timer") end, 0.05)

local scheduler = director:getScheduler()
local entry
entry = scheduler:scheduleOnce(function() error("fails in a scheduler timer") end, 0.05)

local evented = felt.Node.create()
evented:registerScriptHandler(function(event)
  if event == "enter" then error("fails in a node event") end
end)
scene:addChild(evented)

local Panel = class("Panel", felt.Node)
function Panel:onEnter() error("fails in a class onEnter") end
scene:addChild(Panel.create())

local target = {}
gt.registerEventListener("Errors", target, function() error("fails in a bus listener") end)
gt.dispatchEvent("Errors")

local acting = felt.Node.create()
scene:addChild(acting)
acting:runAction(felt.Sequence.create(felt.CallFunc.create(function() error("fails in an action callback") end),
  felt.CallFunc.create(function() ranAfter.action = true end)))

local function callee() error("fails in the main chunk's callee") end
scene:scheduleOnce(function()
  local ok = pcall(callee)
  assert(not ok)
  callee()
end, 0.1)

scene:scheduleOnce(function()
  assert(ranAfter.timer, "the node timer went on firing")
  assert(ranAfter.action, "the action went on to its next step")
  print("errors test passed")
end, 0.4)
