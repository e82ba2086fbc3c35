-- The shell creates the play scene of an enter-room answer through here:
-- the table view of the answer's game (hall/tables.lua) inside the play
-- scene.
local PlaySceneBase = require("app.views.PlayScene.PlaySceneBase")
local TABLES = require("hall.tables")

local CreatePlayScene = {}

function CreatePlayScene.create(msgTbl)
  local gameId = tonumber(msgTbl and msgTbl.GameID) or gt.GameID
  local viewModule = TABLES[gameId]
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
