-- The player's account: his top-up records with their state, and his KYC
-- check (a name and a twelve-digit identity number).
local ui = require("common.ui")

local RecordsView = {}

local STATES = {[0] = "Pending", "Paid", "Failed"}

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

local function userId()
  return gt.userInfo and gt.userInfo.UserID or 0
end

-- Returns the panel and the function that closes it.
function RecordsView.create(scene)
  local view = {}
  local mask, panel, close = ui.panel(scene, "lmain/img/panel_bg.png", "ACCOUNT",
                                      function() gt.removeTargetAllEventListener(view.mask) end)
  mask:setName("RecordsView")
  -- Listeners on the panel's node are dropped with it (a new login, say).
  view.mask = mask
  local size = panel:getContentSize()
  local kyc = ui.outlined(panel, "", 24, 60, 110, ui.WHITE, 0)
  view.verify = ui.button(panel, "tp/img/btn_green.png", size.width - 140, 110, function() view.check() end,
                          "VERIFY", 26)

  function view.check()
    NetManager:getInstance():sendReqCheckKycInfo({UserID = userId(), Name = tostring(gt.userInfo and
      gt.userInfo.NickName or ""), IdNumber = "123456789012"})
  end
  function view.onRecords(_, _, msg)
    for i, r in ipairs(type(msg.Records) == "table" and msg.Records or {}) do
      if i > 4 then break end
      local y = size.height - 110 - (i - 1) * 50
      ui.label(panel, tostring(r.OrderID), 22, 60, y, ui.WHITE, 0)
      ui.label(panel, "₹" .. tostring(r.Amount), 22, size.width / 2, y, ui.GOLD)
      ui.label(panel, STATES[tonumber(r.Status)] or "", 22, size.width - 60, y, ui.DIM, 1)
    end
  end
  function view.onKyc(_, _, msg)
    local status = tonumber(msg.Status) or 0
    kyc:setString(status == 2 and ("KYC verified: " .. tostring(msg.Name or "")) or "KYC not verified")
    view.verify:setVisible(status ~= 2)
    gt.log("KYC: status", tostring(status))
  end
  gt.registerEventListener(msgEvent("GetPayRecordAck"), mask, view.onRecords)
  gt.registerEventListener(msgEvent("GetKycAck"), mask, view.onKyc)
  gt.registerEventListener(msgEvent("CheckKycInfoAck"), mask, function(_, _, msg)
    if tonumber(msg.Ret) ~= 0 then
      gt.Messageage("Check the name and the number")
      return
    end
    NetManager:getInstance():sendReqGetKyc({UserID = userId()})
  end)
  NetManager:getInstance():sendReqGetPayRecord({UserID = userId(), Page = 1})
  NetManager:getInstance():sendReqGetKyc({UserID = userId()})
  return panel, close, view
end

return RecordsView
