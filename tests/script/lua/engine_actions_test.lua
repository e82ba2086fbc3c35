-- An action sequence ending in a Lua call, stepped on the manual clock.
local director = felt.Director.getInstance()
local scene = felt.Scene.create("ActionScene")
director:replaceScene(scene)
director:step(0)

local sprite = felt.Sprite.create("rcommon/rkeyboard/key_1.png")
assert(sprite, "the sprite loads")
sprite:setPosition(0, 0)
scene:addChild(sprite)

local calls = {}
local seq = felt.Sequence.create(
  felt.MoveTo.create(0.5, 100, 0),
  felt.DelayTime.create(0.25),
  felt.EaseBackOut.create(felt.MoveBy.create(0.25, {x = 0, y = 50})),
  felt.CallFunc.create(function(node) calls[#calls + 1] = node end))
seq:setTag(7)
sprite:runAction(seq)
assert(sprite:getActionByTag(7) == seq, "the same handle comes back")

local function frames(n) for _ = 1, n do director:step(1 / 60) end end
frames(15)
local x, y = sprite:getPosition()
assert(x > 40 and x < 60, "half way after 0.25 s: " .. x)
assert(#calls == 0)
frames(47)  -- a little past 1 s: frame times add up in floating point
assert(#calls == 1 and calls[1] == sprite, "the call ran once with its node after 1 s")
x, y = sprite:getPosition()
assert(math.abs(x - 100) < 1e-3 and math.abs(y - 50) < 1e-3, "ended at 100,50")
assert(sprite:getNumberOfRunningActions() == 0)

-- Spawn from a list, Repeat, and a fade; a RemoveSelf ends it all.
local removed = false
sprite:registerScriptHandler(function(event) if event == "cleanup" then removed = true end end)
sprite:setOpacity(255)
sprite:runAction(felt.Sequence.create({
  felt.Spawn.create({felt.FadeTo.create(0.5, 0), felt.ScaleTo.create(0.5, 2)}),
  felt.Repeat.create(felt.RotateBy.create(0.1, 90), 2),
  felt.RemoveSelf.create(),
}))
frames(31)
assert(sprite:getOpacity() == 0 and math.abs(sprite:getScale() - 2) < 1e-3, "faded and grown together")
frames(8)
local turned = sprite:getRotation()
assert(not removed and turned > 100 and turned < 170, "in the second quarter turn: " .. turned)
frames(10)
assert(removed and sprite:isDestroyed(), "removed itself at the end")

-- A call action that removes its own node finishes safely.
local other = felt.Node.create()
scene:addChild(other)
local after = false
other:runAction(felt.Sequence.create(felt.CallFunc.create(function(n) n:removeFromParent() end),
                                     felt.CallFunc.create(function() after = true end)))
frames(2)
assert(other:isDestroyed() and not after, "the rest of the sequence stopped with the node")

-- The easing curves themselves.
assert(felt.easing.easeIn(0.5, 2) == 0.25 and felt.easing.easeOut(0.25, 2) == 0.5)
assert(felt.easing.backIn(0.2) < 0 and felt.easing.backOut(0.8) > 1 and felt.easing.backOut(1) == 1)

-- Bad arguments are errors.
assert(not pcall(felt.Sequence.create, 1, 2))
assert(not pcall(felt.FadeTo.create, 1, 300))
assert(not pcall(felt.RepeatForever.create, felt.CallFunc.create(function() end)))
print("actions test passed")
