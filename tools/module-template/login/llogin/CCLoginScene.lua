-- A minimal scene to start a module from: the shell shows it after the
-- logo and the module step, as it would the login scene of an update.
-- Edit and save: with --watch the scene is built again within a second.
local CCLoginScene = class("CCLoginScene", felt.Scene)

function CCLoginScene:ctor()
  local size = felt.Director.getInstance():getWinSize()
  local bg = felt.LayerColor.create({r = 20, g = 70, b = 50, a = 255}, size.width, size.height)
  self:addChild(bg)

  local title = felt.Label.create("Hello from your module", 48)
  title:setPosition(size.width / 2, size.height / 2 + 40)
  title:enableOutline({r = 0, g = 0, b = 0, a = 255}, 2)
  self:addChild(title)

  local hint = felt.Label.create("Edit llogin/CCLoginScene.lua and save", 26)
  hint:setPosition(size.width / 2, size.height / 2 - 30)
  self:addChild(hint)
end

function CCLoginScene:onEnter()
  gt.log("CCLoginScene entered")
end

return CCLoginScene
