-- What every table view asks of the session: the event a message arrives
-- as, the player's id, a list field that may be missing, the net manager.
local TableNet = {}

function TableNet.msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

function TableNet.userId()
  return gt.userInfo and gt.userInfo.UserID or 0
end

function TableNet.list(t)
  return type(t) == "table" and t or {}
end

function TableNet.net()
  return NetManager:getInstance()
end

return TableNet
