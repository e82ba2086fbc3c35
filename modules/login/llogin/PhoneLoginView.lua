-- The phone login panel: the number and the SMS code, each typed on the
-- shell's keypad, a code request and the login button.
local ui = require("common.ui")
local S = require("common.strings").get

local PhoneLoginView = {}
PhoneLoginView.__index = PhoneLoginView

local NUMBER_LENGTH = 10
local CODE_LENGTH = 4

local function field(panel, y, placeholder, onTap)
  local size = panel:getContentSize()
  local bg = ui.button(panel, "llogin/img/input_bg.png", size.width / 2 - 60, y, onTap)
  local text = ui.label(bg, placeholder, 26, 24, 36, ui.DIM, 0)
  return {bg = bg, text = text, placeholder = placeholder, value = ""}
end

local function show(f, value)
  f.value = value or ""
  f.text:setString(f.value ~= "" and f.value or f.placeholder)
  f.text:setTextColor(f.value ~= "" and ui.WHITE or ui.DIM)
end

-- Builds the panel on `scene`; `onLogin(number, code)` sends the login.
function PhoneLoginView.create(scene, onLogin)
  local self = setmetatable({onLogin = onLogin}, PhoneLoginView)
  self.mask, self.panel, self.close = ui.panel(scene, "llogin/img/panel_bg.png", S("phone_title"))
  self.mask:setName("PhoneLoginView")
  local size = self.panel:getContentSize()
  self.number = field(self.panel, size.height - 150, S("phone_number"), function() self:typeNumber() end)
  self.code = field(self.panel, size.height - 250, S("sms_code"), function() self:typeCode() end)
  ui.button(self.panel, "llogin/img/btn_code.png", size.width - 110, size.height - 250, function() self:requestCode() end,
            S("get_code"), 26)
  ui.button(self.panel, "llogin/img/btn_confirm.png", size.width / 2, 90, function() self:submit() end, S("login"), 34)
  return self
end

function PhoneLoginView:typeNumber()
  gt.showKeyboard(NUMBER_LENGTH, function(text) show(self.number, text) end, self.number.value)
end

function PhoneLoginView:typeCode()
  gt.showKeyboard(CODE_LENGTH, function(text) show(self.code, text) end, self.code.value)
end

function PhoneLoginView:requestCode()
  if #self.number.value ~= NUMBER_LENGTH then
    gt.Messageage(S("bad_number"))
    return
  end
  gt.Messageage(S("code_sent") .. self.number.value)
end

function PhoneLoginView:submit()
  if #self.number.value ~= NUMBER_LENGTH then
    gt.Messageage(S("bad_number"))
  elseif #self.code.value ~= CODE_LENGTH then
    gt.Messageage(S("bad_code"))
  else
    self.close()
    self.onLogin(self.number.value, self.code.value)
  end
end

-- A development login: the fields filled in, then sent after `delay`.
function PhoneLoginView:fill(number, code, delay)
  show(self.number, number)
  show(self.code, code)
  self.panel:scheduleOnce(function() self:submit() end, delay or 0)
end

return PhoneLoginView
