-- The Rummy tile's rooms: points, pool, deals and 10-card rummy, one tile
-- each on a panel over the lobby; a tile closes the panel and enters its
-- game's room.
local ui = require("common.ui")

local RummyRooms = {}

RummyRooms.GAMES = {1004, 1006, 1008, 1010}
local TILE_SCALE = 0.62
local TILE_STEP = 160

-- `enter(gameId)` asks for the room. Returns `choose(gameId)`, what a
-- tile's tap does: close the panel and enter.
function RummyRooms.open(scene, enter)
  local mask, panel, close = ui.panel(scene, "lmain/img/panel_bg.png", "RUMMY")
  mask:setName("RummyRooms")
  local function choose(gameId)
    close()
    enter(gameId)
  end
  local size = panel:getContentSize()
  local left = size.width / 2 - TILE_STEP * (#RummyRooms.GAMES - 1) / 2
  for i, gameId in ipairs(RummyRooms.GAMES) do
    local tile = ui.button(panel, "hall/img/rummy_" .. gameId .. ".png", left + (i - 1) * TILE_STEP, size.height / 2 - 10,
                           function() choose(gameId) end)
    tile:setScale(TILE_SCALE)
  end
  return choose
end

return RummyRooms
