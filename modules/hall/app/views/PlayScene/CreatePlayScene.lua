-- The shell creates the play scene of an enter-room answer through here.
local PlaySceneBase = require("app.views.PlayScene.PlaySceneBase")

local CreatePlayScene = {}

-- Game id -> the module of its table view.
local VIEWS = {
  [1003] = "holdem.HoldemView", [1004] = "rummy.RummyView", [1005] = "tp.TeenPattiView", [1006] = "rummy.RummyView",
  [1007] = "treasure.TreasureView", [1008] = "rummy.RummyView", [1009] = "lhd.DragonTigerView",
  [1010] = "rummy.RummyView", [1011] = "pw.PokerWarView",
}

function CreatePlayScene.create(msgTbl)
  local gameId = tonumber(msgTbl and msgTbl.GameID) or gt.GameID
  local viewModule = VIEWS[gameId]
  if not viewModule then
    gt.log("CreatePlayScene: no table for game", tostring(gameId))
    return nil
  end
  gt.GameID = gameId
  local scene = PlaySceneBase.create(require(viewModule), msgTbl)
  felt.Director.getInstance():replaceScene(scene)
  return scene
end

return CreatePlayScene
