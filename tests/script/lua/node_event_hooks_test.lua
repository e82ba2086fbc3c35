-- A class's onEnter/onExit/onCleanup keep running beside a handler set with
-- registerScriptHandler: the hook first, then the handler; after
-- unregisterScriptHandler the hooks alone.
-- seconds: 0.3
-- expect-output: node event hooks test passed

local seen = {}
local Panel = class("Panel", felt.Node)
function Panel:onEnter() seen[#seen + 1] = "onEnter" end
function Panel:onExit() seen[#seen + 1] = "onExit" end
function Panel:onCleanup() seen[#seen + 1] = "onCleanup" end

local scene = felt.Scene.create()
felt.Director.getInstance():replaceScene(scene)

scene:scheduleOnce(function()
  local cases = {
    {register = true, expected = "onEnter handler:enter onExit handler:exit onCleanup handler:cleanup"},
    {register = false, expected = "onEnter onExit onCleanup"},
  }
  for _, case in ipairs(cases) do
    seen = {}
    local panel = Panel.create()
    panel:registerScriptHandler(function(event)
      if event == "enter" or event == "exit" or event == "cleanup" then seen[#seen + 1] = "handler:" .. event end
    end)
    if not case.register then panel:unregisterScriptHandler() end
    scene:addChild(panel)
    panel:removeFromParent()
    assert(table.concat(seen, " ") == case.expected, table.concat(seen, " "))
  end

  -- A plain node with only a handler hears every event once.
  local heard = {}
  local node = felt.Node.create()
  node:registerScriptHandler(function(event) heard[#heard + 1] = event end)
  scene:addChild(node)
  node:removeFromParent()
  assert(table.concat(heard, " "):find("enter") and select(2, table.concat(heard, " "):gsub("cleanup", "")) == 1)
  print("node event hooks test passed")
end, 0.1)
