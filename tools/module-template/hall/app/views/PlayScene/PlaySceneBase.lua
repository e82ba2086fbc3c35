-- The running play scene ("PlaySceneBase", the name the shell knows): it
-- holds one game's table view and takes the player back to the lobby once
-- the server lets him leave.
local PlaySceneBase = class("PlaySceneBase", felt.Scene)

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

function PlaySceneBase:ctor(View, msgTbl)
  self.view = View.create(self, msgTbl)
  gt.registerEventListener(msgEvent("LeaveGameAck"), self, self.onLeft)
end

function PlaySceneBase:onCleanup()
  gt.removeTargetAllEventListener(self)
  if self.view and self.view.destroy then self.view:destroy() end
end

function PlaySceneBase:leave()
  local userId = gt.userInfo and gt.userInfo.UserID or 0
  NetManager:getInstance():sendReqLeave({UserID = userId})
end

function PlaySceneBase:onLeft()
  gt.GameID = 0
  felt.Director.getInstance():replaceScene(require("lmain.CCMainScene").create())
end

return PlaySceneBase
