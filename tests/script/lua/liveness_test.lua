-- A soak of handles and callbacks: random creates, removals, scene
-- replaces, callbacks of every kind, calls on stale handles and a full
-- collection each step. Nothing crashes, stale handles refuse every call,
-- and the host's references come back to their baseline. (A callback that
-- captures its own node keeps it alive until the node is cleaned up, so
-- every node here ends in a tree that a scene replace cleans up.)
-- seconds: 1.5
-- expect-output: liveness test passed

local director = felt.Director.getInstance()
local scheduler = director:getScheduler()
local baseline = felt.liveRefs()

-- 100,000 register/remove cycles leave the registry as it was.
local target = {}
local function listener() end
for _ = 1, 100000 do
  gt.registerEventListener("Soak", target, listener)
  gt.removeTargetEventListenerByType(target, "Soak")
end
assert(felt.liveRefs() == baseline, "bus entries released their references")

local seed = 12345
local function random(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % n + 1
end

local Card = class("Card", felt.Node)
function Card:ctor() self.hits = 0 end
function Card:onEnter() self.entered = true end
function Card:onCleanup() self.cleaned = true end

local stale = {}
local function soakStep(scene)
  local nodes = {}
  for i = 1, 30 do
    local node = random(2) == 1 and felt.Node.create() or Card.create()
    node:setName("soak" .. i)
    local parent = #nodes > 0 and nodes[random(#nodes)] or scene
    if parent:isDestroyed() then parent = scene end
    parent:addChild(node)
    local kind = random(5)
    if kind == 1 then
      node:schedule(function() node:setPosition(1, 1) end, 0, "tick")
    elseif kind == 2 then
      node:scheduleOnce(function() node:removeFromParent() end, 0)
    elseif kind == 3 then
      node:registerScriptHandler(function() end)
    elseif kind == 4 then
      gt.registerEventListener("SoakEvent", node, function(self) self:setTag(1) end)
    else
      node:runAction(felt.Sequence.create(felt.DelayTime.create(0.01), felt.CallFunc.create(function() end)))
    end
    nodes[#nodes + 1] = node
  end
  for _ = 1, 10 do
    local victim = nodes[random(#nodes)]
    if not victim:isDestroyed() then
      local cleanup = random(3) ~= 1
      victim:removeFromParent(cleanup)
      -- A node taken out without cleanup keeps its callbacks: it goes back in.
      if not cleanup then scene:addChild(victim) end
    end
  end
  gt.dispatchEvent("SoakEvent")
  for _, node in ipairs(nodes) do
    if node:isDestroyed() then stale[#stale + 1] = node end
  end
  collectgarbage("collect")
end

local steps = 0
local function nextScene()
  local scene = felt.Scene.create("Soak" .. steps)
  director:replaceScene(scene)
  return scene
end
local current = nextScene()
local driver
driver = scheduler:scheduleScriptFunc(function()
  steps = steps + 1
  if steps <= 40 then
    soakStep(current)
    if steps % 8 == 0 then current = nextScene() end
    return
  end
  if steps == 41 then
    -- Leave everything: the last scene's nodes go with it.
    current = felt.Scene.create("Empty")
    director:replaceScene(current)
    gt.removeAllEventListener()
    return
  end
  if steps < 50 then
    collectgarbage("collect")
    return
  end
  scheduler:unscheduleScriptEntry(driver)
  for _, node in ipairs(stale) do
    local ok, message = pcall(node.setPosition, node, 0, 0)
    assert(not ok and message:find("on a destroyed"), message)
  end
  assert(#stale > 0, "the soak made stale handles")
  collectgarbage("collect")
  scheduler:scheduleOnce(function()
    local refs = felt.liveRefs()
    -- Only this last timer's own function is held now.
    assert(refs <= baseline + 1, "liveRefs " .. refs .. " against a baseline of " .. baseline)
    print("liveness test passed", #stale .. " stale handles")
  end, 0.1)
end, 0)
