-- The floor of a moving frame: a static full-screen background and one
-- 4-point square moving a point a frame, so a frame costs clearing and
-- presenting next to nothing.
local director = felt.Director.getInstance()
local scene = felt.Scene.create("FloorScene")
scene:addChild(felt.LayerColor.create({r = 20, g = 60, b = 40, a = 255}, 1334, 750))
local square = felt.LayerColor.create({r = 255, g = 255, b = 255, a = 255}, 4, 4)
scene:addChild(square)
director:replaceScene(scene)
local x = 0
director:getScheduler():scheduleScriptFunc(function()
  x = (x + 1) % 1300
  square:setPosition(x, 375)
end, 0, false)
