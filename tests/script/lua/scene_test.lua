-- A class-extended scene replaces the running scene, listens on the bus,
-- survives an error in a listener, and its stale child handle refuses calls.
-- seconds: 0.5
-- expect-exit: 1
-- expect-output: [LUA ERROR] 
-- expect-output: scene_test.lua:29: listener fails on purpose
-- expect-output: stack traceback:
-- expect-output: scene test passed

local LoginScene = class("CCLoginScene", felt.Scene)

function LoginScene:ctor()
  self.entered = 0
  self:setName("login")
end

function LoginScene:onEnter()
  self.entered = self.entered + 1
end

local scene = LoginScene.create()
assert(scene:getClassName() == "CCLoginScene")
local director = felt.Director.getInstance()
director:replaceScene(scene)

local listener = {heard = {}}
gt.registerEventListener("UI_Test", listener, function(self, name, value)
  self.heard[#self.heard + 1] = value
  if value == "fail" then error("listener fails on purpose") end
end)
gt.dispatchEvent("UI_Test", "fail")
gt.dispatchEvent("UI_Test", "works")
assert(#listener.heard == 2 and listener.heard[2] == "works", "the bus goes on after a failing listener")

local child = felt.Node.create()
child:setName("Button_link")
scene:addChild(child)
assert(scene:getChildByName("Button_link") == child, "one handle per object")
child:removeFromParent()
local ok, message = pcall(child.setPosition, child, 1, 2)
assert(not ok and message:find("attempt to call 'setPosition' on a destroyed Node %('Button_link'%)"), message)

scene:scheduleOnce(function()
  local running = director:getRunningScene()
  assert(running == scene, "the running scene is the Lua object")
  assert(running.entered == 1, "onEnter reached the Lua class")
  print("scene test passed")
end, 0.1)
