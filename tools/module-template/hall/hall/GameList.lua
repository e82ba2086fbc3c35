-- The lobby's game list, as the example lobby (modules/main) uses it: one
-- titled button per game of gt.getGameConfig(); a press enters the game when
-- this hall has a table for it (hall/tables.lua) and says so otherwise.
local TABLES = require("hall.tables")

local GameList = {}
GameList.__index = GameList
GameList.DRAGON_TIGER = 1009
GameList.RUMMY = 1004

-- Images to decode before the lobby shows: none, the buttons are text.
function GameList.images()
  return {}
end

function GameList.create(scene, y)
  local self = setmetatable({scene = scene}, GameList)
  local games = gt.getGameConfig()
  local w = felt.Director.getInstance():getWinSize().width
  for i, gameId in ipairs(games) do
    local button = felt.Button.create()
    button:setTitleFontSize(30)
    button:setTitleText((TABLES[gameId] and "Play " or "") .. "Game " .. gameId)
    button:setPosition(w * i / (#games + 1), y)
    button:addClickEventListener(function() self:open(gameId) end)
    scene:addChild(button, 2)
  end
  scene.gameList = self
  return self
end

-- The online counts: this list shows none.
function GameList:requestCounts() end

-- Asks the server for a room; its answer (EnterRoomAck) makes the shell
-- create the play scene.
function GameList:open(gameId)
  if not TABLES[gameId] then
    gt.Messageage("Game " .. tostring(gameId) .. " has no table yet")
    return
  end
  gt.GameID = gameId
  local userId = gt.userInfo and gt.userInfo.UserID or 0
  NetManager:getInstance():sendReqEnterGame({UserID = userId, GameID = gameId, ProductID = 1})
end

return GameList
