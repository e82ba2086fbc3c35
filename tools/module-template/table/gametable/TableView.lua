-- A game table to start from, for game {{GAME_ID}}: the lobby enters it the
-- way it enters every table (an enter-game request; the answer makes the
-- shell call app/views/PlayScene/CreatePlayScene, which puts this view in
-- the play scene). It counts the rounds the server deals and takes the
-- player back with "Leave".
--
-- Reload keeping the round (felt --modules-dir DIR --watch): on a save the
-- shell calls keepState() of the old code, loads the new code, calls its
-- onReload(state), then copies the new code into the module's table (so the
-- view below gets the new methods). The play scene is rebuilt only when
-- onReload returns true.
local TableView = {}
TableView.__index = TableView

-- What the table knows of the round; it survives a reload.
TableView.state = {rounds = 0, phase = "waiting for the deal"}
-- The view on the screen, so a reload can refresh it.
local current

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

function TableView.create(scene, enterMsg)
  local self = setmetatable({scene = scene, enterMsg = enterMsg}, TableView)
  local size = felt.Director.getInstance():getWinSize()
  scene:addChild(felt.LayerColor.create({r = 16, g = 80, b = 48, a = 255}, size.width, size.height))

  local title = felt.Label.create("Table {{GAME_ID}}", 48)
  title:setPosition(size.width / 2, size.height - 80)
  scene:addChild(title)
  self.status = felt.Label.create("", 30)
  self.status:setPosition(size.width / 2, size.height / 2)
  scene:addChild(self.status)

  local leave = felt.Button.create()
  leave:setTitleFontSize(30)
  leave:setTitleText("Leave")
  leave:setPosition(90, size.height - 50)
  leave:addClickEventListener(function() scene:leave() end)
  scene:addChild(leave)

  gt.registerEventListener(msgEvent("PushBigBattlePlayingInfo"), self, self.onPlaying)
  gt.registerEventListener(msgEvent("PushBigBattleGameResult"), self, self.onResult)
  current = self
  self:show()
  return self
end

function TableView:destroy()
  gt.removeTargetAllEventListener(self)
  if current == self then current = nil end
end

function TableView:show()
  local state = TableView.state
  self.status:setString(string.format("Round %d: %s", state.rounds, state.phase))
end

function TableView:onPlaying()
  TableView.state.phase = "betting"
  self:show()
end

function TableView:onResult()
  local state = TableView.state
  state.rounds = state.rounds + 1
  state.phase = "result"
  self:show()
end

function TableView.keepState()
  return {state = TableView.state, view = current}
end

function TableView.onReload(kept)
  if not kept then return false end
  TableView.state, current = kept.state, kept.view
  -- The view takes the new methods once the reload is done: it shows them
  -- from the next frame on.
  if current and not current.scene:isDestroyed() then
    current.scene:scheduleOnce(function() if current then current:show() end end, 0)
  end
  return false  -- keep the scene: the round goes on
end

return TableView
