-- The settings panel: music and sound effects on or off, and the language
-- of the next start.
local ui = require("common.ui")
local S = require("common.strings").get

local SettingsView = {}

local function toggle(panel, x, y, on, onChange)
  local button
  local state = on
  button = ui.button(panel, on and "lmain/img/toggle_on.png" or "lmain/img/toggle_off.png", x, y, function()
    state = not state
    button:loadTextureNormal(state and "lmain/img/toggle_on.png" or "lmain/img/toggle_off.png")
    onChange(state)
  end)
  return button
end

-- Returns the panel and the function that closes it.
function SettingsView.create(scene)
  local mask, panel, close = ui.panel(scene, "lmain/img/panel_bg.png", S("settings_title"))
  mask:setName("SettingsView")
  local size = panel:getContentSize()
  local left, right = 90, size.width - 130
  local sound = gt.soundEngine
  local rows = {
    {S("music"), sound:getMusicVolume() > 0, function(on) sound:setMusicVolume(on and 100 or 0) end},
    {S("effects"), sound:getSoundEffectVolume() > 0, function(on) sound:setSoundEffectVolume(on and 100 or 0) end},
  }
  for i, row in ipairs(rows) do
    local y = size.height - 120 - (i - 1) * 90
    ui.outlined(panel, row[1], 30, left, y, ui.WHITE, 0)
    toggle(panel, right, y, row[2], row[3])
  end

  local y = size.height - 310
  ui.outlined(panel, S("language"), 30, left, y, ui.WHITE, 0)
  local current = felt.UserDefault.getStringForKey("language", "English")
  local choices = {}
  for i, lang in ipairs({{"English", "English"}, {"Hindi", "हिन्दी"}}) do
    local x = size.width / 2 + 10 + (i - 1) * 215
    local button = ui.button(panel, lang[1] == current and "lmain/img/btn_choice_on.png" or "lmain/img/btn_choice.png",
                             x, y, function()
      for name, b in pairs(choices) do
        b:loadTextureNormal(name == lang[1] and "lmain/img/btn_choice_on.png" or "lmain/img/btn_choice.png")
      end
      felt.UserDefault.setStringForKey("language", lang[1])
      gt.Messageage(S("language_next"))
    end, lang[2], 28)
    choices[lang[1]] = button
  end
  ui.label(panel, ui.versionText(), 20, size.width / 2, 50, ui.DIM)
  return panel, close
end

return SettingsView
