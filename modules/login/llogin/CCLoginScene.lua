-- The login scene: the edition's artwork, guest and phone login, the
-- agreement, the last login kind marked. On entering it prepares the
-- session (schemas, address book) and brings the lobby modules up to date
-- in the background. Once they are there, a saved phone session logs in
-- again by its token, and a development run logs in as --login says.
local ui = require("common.ui")
local dev = require("common.dev")
local S = require("common.strings").get
local LoginSession = require("llogin.LoginSession")
local PhoneLoginView = require("llogin.PhoneLoginView")

local CCLoginScene = class("CCLoginScene", felt.Scene)

local LAST_KIND_KEY = "LOGIN_LastKind"
local AGREED_KEY = "LOGIN_Agreed"
-- Seconds after entering: long enough for a person to see the scene (and
-- the tour's panels) before a development login, and the settled scene
-- before a token login.
local DEV_LOGIN_AT = 2.5
local TOUR_LOGIN_AT = 4.2
local TOKEN_LOGIN_AT = 0.9

function CCLoginScene:ctor()
  local w, h = gt.winSize.width, gt.winSize.height
  local bg, tableImage, logo, declaration, logoOffset = gt.getLoginSceneConfig()
  ui.sprite(self, bg, w / 2, h / 2, -1)
  if tableImage ~= "" then
    ui.fadeIn(ui.sprite(self, tableImage, w * 0.34, h * 0.40), 0.4)
  end
  local logoSprite = ui.sprite(self, logo, w * 0.34 + (logoOffset or 0), h * 0.83)
  ui.popIn(logoSprite, 0.1)
  ui.sprite(self, declaration, w / 2, 28)

  local x = w * 0.79
  self.guestButton = ui.button(self, "llogin/img/btn_guest.png", x, h * 0.62, function() self:onGuest() end)
  ui.outlined(self.guestButton, S("guest_login"), 34, 215, 55)
  self.phoneButton = ui.button(self, "llogin/img/btn_phone.png", x, h * 0.44, function() self:onPhone() end)
  ui.outlined(self.phoneButton, S("phone_login"), 34, 215, 55)
  ui.popIn(self.guestButton, 0.2)
  ui.popIn(self.phoneButton, 0.3)
  self:markLastKind()

  self.agreed = felt.UserDefault.getBoolForKey(AGREED_KEY, true)
  self.checkbox = ui.button(self, "llogin/img/check_on.png", x - 170, h * 0.29, function() self:toggleAgreement() end)
  ui.label(self, S("agree"), 22, x - 140, h * 0.29 + 13, ui.WHITE, 0)
  local link = ui.label(self, S("agreement"), 22, x - 140, h * 0.29 - 14, ui.GOLD, 0)
  ui.onTap(link, function() gt.popupAgreementView() end)
  self:showAgreement()

  self.status = ui.label(self, "", 22, x, h * 0.19, ui.DIM)
  ui.label(self, ui.versionText(), 18, w - 16, 16, ui.DIM, 1)

  gt.registerEventListener(gt.UI_MsgEvents and gt.UI_MsgEvents.ChangeIpMsg or "UI_ChangeIpMsg", self,
                           self.onChangeIp)
end

function CCLoginScene:onEnter()
  LoginSession.prepare()
  self:updateLobbyModules()
  -- The tour of a development run shows the phone panel and the agreement
  -- once the scene has settled, before logging in; a saved session does not
  -- wait for it.
  if self:planAutoLogin() == "token" then return end
  dev.later(self, 1.0, function() self.tourPanel = PhoneLoginView.create(self, function() end) end)
  dev.later(self, 2.2, function() if self.tourPanel then self.tourPanel.close() end end)
  dev.later(self, 2.7, function() gt.popupAgreementView() end)
  dev.later(self, 3.8, function()
    local popup = self:getChildByName("CommonPopup")
    if popup then popup:removeFromParent() end
  end)
end

function CCLoginScene:onCleanup()
  gt.removeTargetAllEventListener(self)
end

-- The lobby arrives with the "main" and "hall" modules; a guest login needs
-- them before its answer shows the lobby.
function CCLoginScene:updateLobbyModules()
  self.lobbyReady = false
  self.status:setString(S("preparing") .. "0%")
  self.updater = UpdateBackground.create("main,hall", function()
    if self:isDestroyed() then return end
    self.lobbyReady = true
    require("lmain.CCMainScene").preloadImages()
    self.status:setString("")
    self:autoLoginWhenDue()
  end, function(percent)
    if not self:isDestroyed() then self.status:setString(S("preparing") .. math.floor(percent) .. "%") end
  end)
end

-- Which login runs by itself, and when: the saved phone session first (a
-- player who logged in by phone stays logged in), else the development
-- login. It waits for its time and for the lobby modules. Returns "token",
-- "dev" or nothing, the login planned.
function CCLoginScene:planAutoLogin()
  local at, kind
  if LoginSession.hasSavedPhoneSession() then
    self.autoLogin = function() LoginSession.tokenLogin() end
    at, kind = TOKEN_LOGIN_AT, "token"
  else
    local login = dev.login()
    if not login then return nil end
    if login == "guest" then
      self.autoLogin = function() self:press(self.guestButton, function() self:onGuest() end) end
    else
      self.autoLogin = function() self:press(self.phoneButton, function() self:onPhone(login.number, login.code) end) end
    end
    at, kind = dev.tour() and TOUR_LOGIN_AT or DEV_LOGIN_AT, "dev"
  end
  self:scheduleOnce(function()
    self.autoLoginDue = true
    self:autoLoginWhenDue()
  end, at)
  return kind
end

function CCLoginScene:autoLoginWhenDue()
  if not (self.autoLogin and self.autoLoginDue and self.lobbyReady) then return end
  local login = self.autoLogin
  self.autoLogin = nil
  login()
end

-- A development login presses its button as a person would, in sight.
function CCLoginScene:press(button, action)
  local scale = button:getScale()
  button:runAction(felt.Sequence.create({felt.ScaleTo.create(0.08, scale * 0.92), felt.ScaleTo.create(0.1, scale),
                                         felt.CallFunc.create(action)}))
end

function CCLoginScene:markLastKind()
  local last = felt.UserDefault.getStringForKey(LAST_KIND_KEY, "")
  local button = (last == "guest" and self.guestButton) or (last == "phone" and self.phoneButton) or nil
  if not button then return end
  local size = button:getContentSize()
  local badge = ui.label(button, S("last_used"), 18, size.width - 36, size.height - 14, ui.GOLD)
  gt.setTTFLabelStroke(badge, {r = 90, g = 20, b = 20, a = 255}, 2)
end

function CCLoginScene:showAgreement()
  self.checkbox:loadTextureNormal(self.agreed and "llogin/img/check_on.png" or "llogin/img/check_off.png")
end

function CCLoginScene:toggleAgreement()
  self.agreed = not self.agreed
  felt.UserDefault.setBoolForKey(AGREED_KEY, self.agreed)
  self:showAgreement()
end

function CCLoginScene:checkAgreed()
  if self.agreed then return true end
  gt.Messageage(S("must_agree"))
  return false
end

function CCLoginScene:onGuest()
  if not self:checkAgreed() then return end
  felt.UserDefault.setStringForKey(LAST_KIND_KEY, "guest")
  LoginSession.guestLogin()
end

-- The phone panel; a development login fills it in and sends it.
function CCLoginScene:onPhone(number, code)
  if not self:checkAgreed() then return end
  local view = PhoneLoginView.create(self, function(phone, sms)
    felt.UserDefault.setStringForKey(LAST_KIND_KEY, "phone")
    LoginSession.phoneLogin(phone, sms)
  end)
  if number then view:fill(number, code, 1.0) end
end

-- A failed connect moved gt.LoginServer; the next press uses the new one.
function CCLoginScene:onChangeIp()
  self.status:setString(S("server_switch"))
end

return CCLoginScene
