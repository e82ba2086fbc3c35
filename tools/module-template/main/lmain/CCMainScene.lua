-- A lobby to start from: one button per game the edition lists
-- (gt.getGameConfig()). A press asks the server for a room; its answer makes
-- the shell create the play scene through the hall module
-- (app/views/PlayScene/CreatePlayScene). `felt --enter-game GAMEID` enters
-- that game at once, as a press would.
local CCMainScene = class("CCMainScene", felt.Scene)

-- Once per run, not on every return from a table.
local entered = false

-- The example login module asks the lobby for its images while the login
-- is answered (felt.TextureCache.addImageAsync); this one draws none.
function CCMainScene.preloadImages() end

function CCMainScene:ctor()
  local size = felt.Director.getInstance():getWinSize()
  self:addChild(felt.LayerColor.create({r = 24, g = 36, b = 72, a = 255}, size.width, size.height))

  local title = felt.Label.create("Lobby", 48)
  title:setPosition(size.width / 2, size.height - 90)
  self:addChild(title)

  local games = gt.getGameConfig()
  for i, gameId in ipairs(games) do
    local button = felt.Button.create()
    button:setTitleFontSize(34)
    button:setTitleText("Game " .. gameId)
    button:setPosition(size.width * i / (#games + 1), size.height / 2)
    button:addClickEventListener(function() self:enterGame(gameId) end)
    self:addChild(button)
  end
end

function CCMainScene:enterGame(gameId)
  gt.GameID = gameId
  local userId = gt.userInfo and gt.userInfo.UserID or 0
  NetManager:getInstance():sendReqEnterGame({UserID = userId, GameID = gameId, ProductID = 1})
end

function CCMainScene:onEnter()
  local inputs = felt.devInputs and felt.devInputs() or {}
  if inputs.enterGame and not entered then
    entered = true
    self:scheduleOnce(function() if not self:isDestroyed() then self:enterGame(inputs.enterGame) end end, 0)
  end
end

return CCMainScene
