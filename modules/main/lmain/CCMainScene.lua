-- The lobby: the player's avatar, name and coins, the game list with its
-- online counts, the marquee of the server's broadcasts, and the shop,
-- settings and log-out buttons.
local ui = require("common.ui")
local dev = require("common.dev")
local S = require("common.strings").get
local GameList = require("hall.GameList")
local SettingsView = require("lmain.SettingsView")
local SignInView = require("lmain.SignInView")
local MailView = require("lmain.MailView")
local RecordsView = require("lmain.RecordsView")
local ShopView = require("lmain.shop.ShopView")

local CCMainScene = class("CCMainScene", felt.Scene)

-- The tour shows the lobby's panels once per run, then each return to the
-- lobby sits down at the next game of the tour. The straight entry of
-- --enter-game happens once too.
local toured = false
local entered = false
local touredGames = 0
local tourVisits = 0

local function ui_event(key)
  return (NetManager.UI_MsgEvents and NetManager.UI_MsgEvents[key]) or ("UI_" .. key)
end

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

local IMAGES = {
  "lmain/img/hall_bg.png", "lmain/img/top_bar.png", "lmain/img/bottom_bar.png", "lmain/img/avatar_frame.png",
  "lmain/img/coin_bar.png", "lmain/img/coin.png", "lmain/img/btn_add.png", "lmain/img/btn_shop.png",
  "lmain/img/btn_settings.png", "lmain/img/btn_logout.png", "lmain/img/btn_signin.png", "lmain/img/btn_mail.png",
  "lmain/img/btn_records.png", "lmain/img/badge.png",
}

-- Decodes the lobby's images off the frame while the login is answered, so
-- the frame that shows the lobby only uploads them.
function CCMainScene.preloadImages()
  for _, path in ipairs(IMAGES) do felt.TextureCache.addImageAsync(path) end
  for _, path in ipairs(GameList.images()) do felt.TextureCache.addImageAsync(path) end
end

function CCMainScene:ctor()
  local w, h = gt.winSize.width, gt.winSize.height
  ui.sprite(self, "lmain/img/hall_bg.png", w / 2, h / 2, -1)
  ui.sprite(self, "lmain/img/top_bar.png", w / 2, h - 50)
  ui.sprite(self, "lmain/img/bottom_bar.png", w / 2, 60)
  self:buildPlayer()
  self:buildCoins()
  self:buildMarquee()
  self.games = GameList.create(self, h * 0.47)
  self:buildButtons()

  gt.registerEventListener(ui_event("GetBalanceAck"), self, self.showCoins)
  gt.registerEventListener(ui_event("PushGoldChange"), self, self.showCoins)
  gt.registerEventListener(ui_event("RefreshGold"), self, self.showCoins)
  gt.registerEventListener(ui_event("PushSysMsg"), self, self.onBroadcast)
  gt.registerEventListener(msgEvent("PushLight"), self, self.onLight)
  gt.registerEventListener(ui_event("PushModityHead"), self, self.showAvatar)
  gt.registerEventListener(ui_event("PushSysMain"), self, self.onMaintenance)
  gt.registerEventListener(msgEvent("EnterRoomAck"), self, self.onEnterRoom)
  gt.registerEventListener(ui_event("ShowSignInView"), self, self.openSignIn)
  gt.registerEventListener(msgEvent("GetMailCountAck"), self, self.onMailCount)
  gt.registerEventListener(msgEvent("GetMailupdate"), self, self.onMailCount)
  gt.registerEventListener(msgEvent("PidPlayerCountAck"), self, self.onRoomPlayers)
end

function CCMainScene:onEnter()
  self:showCoins()
  self.games:requestCounts()
  -- The balance again on every return to the lobby (after a table, say).
  local userId = gt.userInfo and gt.userInfo.UserID or 0
  local net = NetManager:getInstance()
  net:sendReqGetBalance({UserID = userId})
  net:sendReqMailCount({UserID = userId})
  net:sendReqIsPay({UserID = userId})
  net:sendReqPidPlayerCount({UserID = userId, GameID = GameList.TEEN_PATTI})
  local enterGame = dev.enterGame()
  if enterGame and not entered then
    entered = true
    -- Once the scene runs: the game list decides what the id opens.
    self:scheduleOnce(function() if not self:isDestroyed() then self.games:open(enterGame) end end, 0)
    return
  end
  -- The tour of a development run: on the first visit the settings and the
  -- shop; then the tour's tables in turn.
  if not dev.tour() then return end
  tourVisits = tourVisits + 1
  local start = 1.0
  if not toured then
    toured = true
    start = 5.6
    dev.later(self, 1.2, function() if self.signInClose then self.signInClose() end end)
    dev.later(self, 1.5, function() self.settingsClose = select(2, SettingsView.create(self)) end)
    dev.later(self, 2.7, function() if self.settingsClose then self.settingsClose() end end)
    dev.later(self, 3.2, function() self:openShop() end)
    dev.later(self, 4.4, function() self:closeShop() end)
  elseif tourVisits == 2 then
    -- The second visit: the mail, a mail read, then the account panel.
    start = 1.8
    dev.later(self, 0.3, function() self.mailClose = select(2, MailView.create(self)) end)
    dev.later(self, 0.7, function() NetManager:getInstance():sendReqMailContent({UserID = userId, MailID = 1}) end)
    dev.later(self, 1.1, function() self.mailClose() end)
    dev.later(self, 1.1, function()
      local _, close, view = RecordsView.create(self)
      self.recordsClose = close
      dev.later(self, 0.2, function() view.check() end)
    end)
    dev.later(self, 1.7, function() self.recordsClose() end)
  end
  dev.later(self, start, function() self:tourNextGame() end)
end

-- The tour's next table; a room the server refuses moves on to the one after.
function CCMainScene:tourNextGame()
  local nextGame = GameList.TOUR[touredGames + 1]
  if not nextGame then return end
  touredGames = touredGames + 1
  self.games:tourOpen(nextGame)
end

function CCMainScene:onEnterRoom(_, msgTbl)
  if type(msgTbl) == "table" and tonumber(msgTbl.Ret) ~= 0 and tonumber(msgTbl.Ret) ~= 8 then
    dev.later(self, 0.3, function() self:tourNextGame() end)
  end
end

-- The daily bonus, once a day: the controller asks for it after the login
-- when today is not signed in yet.
function CCMainScene:openSignIn()
  self.signInClose = select(2, SignInView.create(self))
  dev.later(self, 0.5, function() NetManager:getInstance():sendReqDaliyCheckIn({UserID = gt.userInfo.UserID}) end)
end

function CCMainScene:onMailCount(_, msg)
  local count = tonumber(msg and msg.Count) or 0
  if msg and msg.Ret == nil then
    -- A new mail: ask again for the count.
    NetManager:getInstance():sendReqMailCount({UserID = gt.userInfo and gt.userInfo.UserID or 0})
  end
  self.mailBadge:setVisible(count > 0)
  self.mailCount:setString(tostring(count))
end

function CCMainScene:onRoomPlayers(_, msg)
  local total = 0
  for _, room in ipairs(type(msg.Rooms) == "table" and msg.Rooms or {}) do total = total + (tonumber(room.Count) or 0) end
  gt.log("Lobby: players in the rooms of game", tostring(msg.GameID), tostring(total))
end

function CCMainScene:onCleanup()
  gt.removeTargetAllEventListener(self)
end

function CCMainScene:buildPlayer()
  local h = gt.winSize.height
  local x, y = 70, h - 50
  self.icons = IconDownLoadManager.create()
  self:addChild(self.icons)
  local frame = ui.sprite(self, "lmain/img/avatar_frame.png", x, y, 3)
  frame:setScale(0.78)
  self.head = ui.sprite(self, gt.getDefaultHeadPath(), x, y, 2)
  self.head:setScale(0.74)
  self:showAvatar()
  local info = gt.userInfo or {}
  local name = gt.stringHandle and gt.stringHandle(tostring(info.NickName or ""), 14) or tostring(info.NickName or "")
  ui.outlined(self, name, 28, x + 56, y + 16, ui.WHITE, 0)
  ui.label(self, S("id") .. tostring(info.UserID or ""), 20, x + 56, y - 18, ui.DIM, 0)
end

function CCMainScene:showAvatar()
  local info = gt.userInfo or {}
  self.icons:attach(self.head, tonumber(info.UserID) or 0, tostring(info.HeaderURL or ""))
end

function CCMainScene:buildCoins()
  local w, h = gt.winSize.width, gt.winSize.height
  local x = w * 0.5
  ui.sprite(self, "lmain/img/coin_bar.png", x, h - 50)
  ui.sprite(self, "lmain/img/coin.png", x - 124, h - 50, 1)
  self.coins = ui.outlined(self, "0", 30, x - 90, h - 48, ui.GOLD, 0)
  ui.button(self, "lmain/img/btn_add.png", x + 124, h - 50, function() self:openShop() end)
end

-- The balance answer stores gt.totalGold; a gold push the user's GoldCoin.
function CCMainScene:showCoins(eventName)
  local info = gt.userInfo or {}
  local amount = info.GoldCoin
  if eventName == ui_event("GetBalanceAck") or amount == nil then amount = gt.totalGold end
  self.coins:setString(ui.formatGold(amount))
  if eventName then
    self.coins:stopAllActions()
    self.coins:setScale(1)
    self.coins:runAction(felt.Sequence.create({felt.ScaleTo.create(0.1, 1.2), felt.ScaleTo.create(0.15, 1)}))
  end
end

function CCMainScene:buildMarquee()
  local w, h = gt.winSize.width, gt.winSize.height
  -- Hidden until the marquee's first pass shows it.
  local holder = felt.Node.create()
  holder:setVisible(false)
  self:addChild(holder, 5)
  local bar = gt.createCSNode("rcommon/pmd/pmdPanel.csb")
  holder:addChild(bar)
  -- The bar's origin is its lower left corner: centred under the top bar.
  local size = bar:getContentSize()
  holder:setPosition((w - size.width) / 2, h - 152)
  self.pmd = PMDMsg.create(bar)
  holder:addChild(self.pmd)
  gt.setDefaultPmdMsg()
  -- Builds without an app name (the desktop) welcome with the edition's own.
  local welcome = gt.getAppName() ~= "" and gt.pmdMsg or S("welcome")
  self.pmd:pushMsg(welcome, 1)
  self.pmd:showMsg()
end

-- The controller stored the broadcast text in gt.pmdMsg. It waits its turn:
-- each pass that ends starts the next text, while showMsg would start the
-- first text over again.
function CCMainScene:onBroadcast()
  if gt.pmdMsg and gt.pmdMsg ~= "" then self.pmd:pushMsg(gt.pmdMsg, 1) end
end

-- A light (a big win, say) runs in the marquee like a broadcast.
function CCMainScene:onLight(_, msgTbl)
  local text = msgTbl and msgTbl.Msg
  if type(text) == "string" and text ~= "" then self.pmd:pushMsg(text, 1) end
end

-- The back end's maintenance notice, shown as it came.
function CCMainScene:onMaintenance(_, msgTbl)
  local text = msgTbl and msgTbl.Msg
  if type(text) ~= "string" or text == "" then return end
  CommonPopup.create(CommonPopup.TitleID.notice, text, nil, 30, nil, nil,
    {btnText = "OK", bgColor = CommonPopup.ColorID.green})
end

function CCMainScene:buildButtons()
  local w = gt.winSize.width
  local y = 62
  local buttons = {
    {"lmain/img/btn_signin.png", "Bonus", function() self:openSignIn() end},
    {"lmain/img/btn_mail.png", "Mail", function() MailView.create(self) end},
    {"lmain/img/btn_records.png", "Account", function() RecordsView.create(self) end},
    {"lmain/img/btn_shop.png", S("shop"), function() self:openShop() end},
    {"lmain/img/btn_settings.png", S("settings"), function() SettingsView.create(self) end},
    {"lmain/img/btn_logout.png", S("logout"), function() self:askLogout() end},
  }
  for i, b in ipairs(buttons) do
    local x = w - 90 - (#buttons - i) * 130
    local button = ui.button(self, b[1], x, y + 10, b[3])
    button:setScale(0.8)
    ui.outlined(self, b[2], 20, x, y - 38, ui.WHITE)
    if i == 2 then
      self.mailBadge = ui.sprite(self, "lmain/img/badge.png", x + 30, y + 42, 4)
      self.mailCount = ui.label(self.mailBadge, "", 16, 15, 15, ui.WHITE)
      self.mailBadge:setVisible(false)
    end
  end
  ui.outlined(self, gt.getAppName() ~= "" and gt.getAppName() or "FELT CARDS", 30, 40, y, ui.GOLD, 0)
end

-- What gt.showShopView does: the shop module's view added to the scene.
function CCMainScene:openShop()
  self:closeShop()
  self.shop = ShopView.create()
  self:addChild(self.shop, gt.CommonZOrder.TIPS_VIEW - 1)
end

function CCMainScene:closeShop()
  if self.shop and not self.shop:isDestroyed() then self.shop:removeFromParent() end
  self.shop = nil
end

function CCMainScene:askLogout()
  CommonPopup.create(nil, S("logout_ask"), nil, 30,
    {btnText = S("logout"), bgColor = CommonPopup.ColorID.yellow, callback = function() self:logout() end},
    {btnText = "Cancel", bgColor = CommonPopup.ColorID.green})
end

-- Back to the login scene; nothing logs in again by itself.
function CCMainScene:logout()
  gt.clearLoginInfo()
  if gt.gameSocket then gt.gameSocket:replaceToLogin() end
end

return CCMainScene
