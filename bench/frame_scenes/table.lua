-- A card table with its turn clock running: the felt, six seats with a
-- name, a balance and three cards each, the pot, and the seat to act
-- showing its seconds left and a bar that shrinks every frame.
local director = felt.Director.getInstance()
local scene = felt.Scene.create("TableScene")
scene:addChild(felt.LayerColor.create({r = 10, g = 70, b = 45, a = 255}, 1334, 750))
local tableTop = felt.LayerColor.create({r = 20, g = 110, b = 70, a = 255}, 900, 420)
tableTop:setPosition(217, 165)
scene:addChild(tableTop)
local seats = {{667, 90}, {300, 220}, {300, 530}, {667, 660}, {1034, 530}, {1034, 220}}
for i, at in ipairs(seats) do
  local seat = felt.Node.create()
  seat:setPosition(at[1], at[2])
  seat:addChild(felt.LayerColor.create({r = 0, g = 0, b = 0, a = 140}, 160, 70))
  local name = felt.Label.create("Player " .. i, 20)
  name:setPosition(80, 52)
  seat:addChild(name)
  local balance = felt.Label.create(tostring(1000 * i), 18)
  balance:setPosition(80, 24)
  seat:addChild(balance)
  for c = 0, 2 do
    local card = felt.Sprite.create("rcommon/rkeyboard/key_" .. ((i + c) % 10) .. ".png")
    card:setScale(0.4)
    card:setPosition(30 + 50 * c, 100)
    seat:addChild(card)
  end
  scene:addChild(seat)
end
local pot = felt.Label.create("Pot 12,500", 28)
pot:setPosition(667, 375)
scene:addChild(pot)
local clock = felt.Label.create("30", 26)
clock:setPosition(747, 180)
scene:addChild(clock)
local bar = felt.LayerColor.create({r = 250, g = 200, b = 40, a = 255}, 160, 6)
bar:setPosition(587, 80)
scene:addChild(bar)
director:replaceScene(scene)

local turn, left = 30, 30
director:getScheduler():scheduleScriptFunc(function(dt)
  left = left - dt
  if left <= 0 then left = turn end
  bar:setScaleX(left / turn)
  clock:setString(tostring(math.ceil(left)))
end, 0, false)
