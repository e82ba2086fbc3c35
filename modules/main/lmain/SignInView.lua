-- The daily sign-in: seven days with their rewards, the days signed in so
-- far ticked, and the button that signs in for today.
local ui = require("common.ui")

local SignInView = {}

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

local function userId()
  return gt.userInfo and gt.userInfo.UserID or 0
end

-- Returns the panel and the function that closes it.
function SignInView.create(scene)
  local view = {}
  local mask, panel, close = ui.panel(scene, "lmain/img/panel_bg.png", "DAILY BONUS",
                                      function() gt.removeTargetAllEventListener(view.mask) end)
  -- The controller looks for this name before it opens the view itself.
  mask:setName("SignInView")
  -- Listeners on the panel's node are dropped with it (a new login, say).
  view.mask = mask
  local size = panel:getContentSize()
  local tiles = {}
  for day = 1, 7 do
    local x = 70 + (day - 1) * 96
    local tile = ui.sprite(panel, "lmain/img/day_tile.png", x, size.height / 2 + 30)
    ui.outlined(tile, "DAY " .. day, 20, 42, 96, ui.WHITE)
    tiles[day] = {reward = ui.outlined(tile, "", 22, 42, 30, ui.GOLD), tick = ui.outlined(tile, "", 40, 42, 62, ui.GREEN)}
  end
  local function showDays(days, today)
    for day = 1, 7 do tiles[day].tick:setString(day <= (days % 8) and "✔" or "") end
    view.today = today
  end
  showDays(gt.SignInDays or 0, gt.TodayCheckIn or 0)
  local status = ui.label(panel, "", 24, size.width / 2, 120, ui.WHITE)
  ui.button(panel, "tp/img/btn_green.png", size.width / 2, 70, function()
    NetManager:getInstance():sendReqDaliyCheckIn({UserID = userId()})
  end, "SIGN IN", 28)

  function view.onConfig(_, _, msg)
    for day, reward in ipairs(type(msg.Rewards) == "table" and msg.Rewards or {}) do
      if tiles[day] then tiles[day].reward:setString(ui.formatGold(reward)) end
    end
  end
  function view.onSignedIn(_, _, msg)
    if tonumber(msg.Ret) ~= 0 then
      status:setString("Already signed in today")
      return
    end
    showDays(tonumber(msg.Day) or 0, 1)
    status:setString("+" .. ui.formatGold(msg.Reward) .. " chips")
    gt.log("Sign-in: day", tostring(msg.Day), "reward", tostring(msg.Reward))
  end
  gt.registerEventListener(msgEvent("DaliyCheckInConfigAck"), mask, view.onConfig)
  gt.registerEventListener(msgEvent("DaliyCheckInAck"), mask, view.onSignedIn)
  NetManager:getInstance():sendReqDaliyCheckInConfig({UserID = userId()})
  return panel, close
end

return SignInView
