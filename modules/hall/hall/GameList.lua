-- The lobby's game list: one tile per game of gt.getGameConfig(), with the
-- online count of the game-count answers; a tile enters its game's room.
local ui = require("common.ui")
local S = require("common.strings").get
local RummyRooms = require("hall.RummyRooms")
local dev = require("common.dev")

local GameList = {}
GameList.__index = GameList
GameList.HOLDEM = 1003
GameList.TEEN_PATTI = 1005
GameList.DRAGON_TIGER = 1009
GameList.POKER_WAR = 1011
GameList.RUMMY = 1004
GameList.TREASURE = 1007
GameList.RUMMY_POOL = 1006
GameList.RUMMY_DEALS = 1008
GameList.RUMMY_TEN = 1010

-- The games the example modules can seat a player at, in the order a
-- development run's tour visits them.
-- Pool and deals rummy play a match of rounds, too long for the tour.
GameList.TOUR = {
  GameList.TEEN_PATTI, GameList.RUMMY, GameList.RUMMY_TEN, GameList.HOLDEM, GameList.DRAGON_TIGER, GameList.POKER_WAR,
  GameList.TREASURE,
}
local PLAYABLE = {}
for _, gameId in ipairs(GameList.TOUR) do PLAYABLE[gameId] = true end
for _, gameId in ipairs(RummyRooms.GAMES) do PLAYABLE[gameId] = true end
local TILE_SCALE = 0.86

local function countEvent()
  return (NetManager.MsgEvents and NetManager.MsgEvents.GetGameCountAck) or "GetGameCountAck"
end

local function tileImage(gameId)
  return "hall/img/game_" .. gameId .. ".png"
end

-- The tile images of the games this edition lists.
function GameList.images()
  local images = {}
  for _, gameId in ipairs(gt.getGameConfig()) do images[#images + 1] = tileImage(gameId) end
  return images
end

function GameList.create(scene, y)
  local self = setmetatable({scene = scene, tiles = {}, counts = {}}, GameList)
  local games = gt.getGameConfig()
  local w = gt.winSize.width
  local tileWidth = 230 * TILE_SCALE
  local gap = math.min(24, (w - 40 - #games * tileWidth) / math.max(1, #games - 1))
  local rowWidth = #games * tileWidth + (#games - 1) * gap
  for i, gameId in ipairs(games) do
    local x = (w - rowWidth) / 2 + tileWidth / 2 + (i - 1) * (tileWidth + gap)
    local tile = ui.button(scene, tileImage(gameId), x, y, function() self:tap(gameId) end)
    tile:setScale(TILE_SCALE)
    ui.popIn(tile, 0.05 * i)
    local count = ui.label(scene, "", 20, x, y - 150, ui.GREEN, 0.5, 3)
    self.tiles[gameId] = {tile = tile, count = count}
  end
  gt.registerEventListener(countEvent(), self, self.onCount)
  scene.gameList = self
  return self
end

function GameList:requestCounts()
  local userId = gt.userInfo and gt.userInfo.UserID or 0
  for gameId in pairs(self.tiles) do
    NetManager:getInstance():sendReqGetGameCount({UserID = userId, GameID = gameId})
  end
end

function GameList:onCount(_, msg)
  if self.scene:isDestroyed() or type(msg) ~= "table" then return end
  local tile = self.tiles[tonumber(msg.GameID)]
  if tile and tonumber(msg.Ret) == 0 then
    tile.count:setString("● " .. ui.formatGold(msg.GameCount) .. S("online"))
  end
end

-- A tile's tap: the Rummy tile offers its variants' rooms first.
function GameList:tap(gameId)
  if gameId == GameList.RUMMY then
    return RummyRooms.open(self.scene, function(chosen) self:open(chosen) end)
  end
  self:open(gameId)
end

-- The tour's way to a game: through the rooms panel for a rummy variant,
-- which stands a moment before its room is chosen.
function GameList:tourOpen(gameId)
  for _, room in ipairs(RummyRooms.GAMES) do
    if room == gameId then
      local choose = self:tap(GameList.RUMMY)
      return dev.later(self.scene, 0.8, function() choose(gameId) end)
    end
  end
  self:open(gameId)
end

-- Asks the server for a room of `gameId`; its answer (EnterRoomAck) makes
-- the shell create the play scene. The lobby's way into any game by id.
function GameList:open(gameId)
  if not PLAYABLE[gameId] then
    gt.Messageage(S("coming_soon"))
    return
  end
  gt.GameID = gameId
  gt.showLoadingTips("")
  local userId = gt.userInfo and gt.userInfo.UserID or 0
  NetManager:getInstance():sendReqEnterGame({UserID = userId, GameID = gameId, ProductID = 1})
end

return GameList
