-- The mailbox: the player's mails, newest first, unread ones marked; a
-- tap shows a mail's text below the list.
local ui = require("common.ui")

local MailView = {}

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

local function userId()
  return gt.userInfo and gt.userInfo.UserID or 0
end

-- Returns the panel and the function that closes it.
function MailView.create(scene)
  local view = {rows = {}}
  local mask, panel, close = ui.panel(scene, "lmain/img/panel_bg.png", "MAIL",
                                      function() gt.removeTargetAllEventListener(view.mask) end)
  mask:setName("MailView")
  -- Listeners on the panel's node are dropped with it (a new login, say).
  view.mask = mask
  local size = panel:getContentSize()
  local content = ui.label(panel, "", 22, size.width / 2, 90, ui.WHITE)
  local title = ui.outlined(panel, "", 24, size.width / 2, 130, ui.GOLD)

  function view.onList(_, _, msg)
    for _, row in ipairs(view.rows) do row:removeFromParent() end
    view.rows = {}
    for i, mail in ipairs(type(msg.Mails) == "table" and msg.Mails or {}) do
      if i > 4 then break end
      local y = size.height - 110 - (i - 1) * 58
      local row = ui.button(panel, "lmain/img/mail_row.png", size.width / 2, y, function()
        NetManager:getInstance():sendReqMailContent({UserID = userId(), MailID = mail.MailID})
      end)
      ui.label(row, (mail.Read and "   " or "● ") .. tostring(mail.Title), 22, 24, 26, mail.Read and ui.DIM or ui.WHITE, 0)
      ui.label(row, os.date("!%d %b", tonumber(mail.Time) or 0), 18, 580, 26, ui.DIM, 1)
      view.rows[#view.rows + 1] = row
    end
  end
  function view.onContent(_, _, msg)
    if tonumber(msg.Ret) ~= 0 then return end
    title:setString(tostring(msg.Title))
    content:setString(tostring(msg.Content))
    gt.log("Mail: read", tostring(msg.MailID))
    NetManager:getInstance():sendReqMailList({UserID = userId()})
  end
  gt.registerEventListener(msgEvent("GetMailListAck"), mask, view.onList)
  gt.registerEventListener(msgEvent("GetMailContentAck"), mask, view.onContent)
  NetManager:getInstance():sendReqMailList({UserID = userId()})
  return panel, close
end

return MailView
