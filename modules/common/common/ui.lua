-- What every scene of the example modules builds with: sprites, labels,
-- buttons with press feedback, simple animations and number formatting. One
-- place calls the engine's API, so the scenes read as what they show.
local ui = {}

ui.WHITE = {r = 255, g = 255, b = 255}
ui.GOLD = {r = 250, g = 206, b = 90}
ui.DIM = {r = 200, g = 190, b = 220}
ui.GREEN = {r = 120, g = 230, b = 130}
ui.RED = {r = 240, g = 90, b = 90}

-- A sprite of `path` at (x, y) in `parent`; a missing image gives an empty
-- node (and one log line) so a scene still builds.
function ui.sprite(parent, path, x, y, z)
  local sprite = felt.Sprite.create(path)
  if not sprite then
    gt.log("ui.sprite: no image", path)
    sprite = felt.Node.create()
  end
  sprite:setPosition(x or 0, y or 0)
  if parent then parent:addChild(sprite, z or 0) end
  return sprite
end

-- A text label; `anchorX` 0 aligns left, 0.5 centres (default), 1 right.
function ui.label(parent, text, size, x, y, color, anchorX, z)
  local label = felt.Label.create(tostring(text or ""), size or 24)
  label:setAnchorPoint(anchorX or 0.5, 0.5)
  label:setPosition(x or 0, y or 0)
  if color then label:setTextColor(color) end
  if parent then parent:addChild(label, z or 1) end
  return label
end

-- A label with the dark outline that keeps text readable on art.
function ui.outlined(parent, text, size, x, y, color, anchorX, z)
  local label = ui.label(parent, text, size, x, y, color, anchorX, z)
  label:enableOutline({r = 30, g = 16, b = 40, a = 255}, 2)
  return label
end

-- Calls `onTap(node)` when a touch that began on the node ends.
function ui.onTap(node, onTap)
  local listener = felt.TouchListener.create()
  listener:setSwallowTouches(true)
  listener:onTouchBegan(function(touch)
    if not node:isVisible() then return false end
    local p = node:convertToNodeSpace(touch:getLocation())
    local size = node:getContentSize()
    return p.x >= 0 and p.y >= 0 and p.x <= size.width and p.y <= size.height
  end)
  listener:onTouchEnded(function() onTap(node) end)
  node:addTouchListener(listener)
  return listener
end

-- An image button: the click sound and the press feedback of the UI kit,
-- then `onClick(button)`.
function ui.button(parent, path, x, y, onClick, caption, captionSize, z)
  local button = felt.Button.create(path)
  button:setPosition(x, y)
  if parent then parent:addChild(button, z or 2) end
  if caption then
    local size = button:getContentSize()
    ui.outlined(button, caption, captionSize or 30, size.width / 2 + (button.captionOffset or 0), size.height / 2 + 3)
  end
  gt.addBtnPressedListener(button, function(sender) onClick(sender) end)
  return button
end

-- Pops a node in: from 0 to its scale with a small overshoot.
function ui.popIn(node, delay)
  local scale = node:getScale()
  node:setScale(0)
  node:runAction(felt.Sequence.create({felt.DelayTime.create(delay or 0),
                                       felt.EaseBackOut.create(felt.ScaleTo.create(0.25, scale))}))
end

function ui.fadeIn(node, seconds, delay)
  node:setOpacity(0)
  node:runAction(felt.Sequence.create({felt.DelayTime.create(delay or 0), felt.FadeIn.create(seconds or 0.3)}))
end

-- "v1.1.2  res 1.0.0": the client package and the resource version; desktop
-- builds have no client version, so only the second shows there.
function ui.versionText()
  local client = tostring(gt.getClientVersion() or "")
  local res = "res " .. tostring(gt.resVersion or "")
  if client == "" then return res end
  return "v" .. client .. "  " .. res
end

-- 1234567 -> "1,234,567". Gold is whole: gt and the messages give integers
-- (a text of digits is taken too); anything else shows as it is.
function ui.formatGold(amount)
  local n = tonumber(amount) or 0
  if math.type(n) ~= "integer" then return tostring(n) end
  local text = tostring(math.abs(n))
  local grouped = text:reverse():gsub("(%d%d%d)", "%1,"):reverse():gsub("^,", "")
  return (n < 0 and "-" or "") .. grouped
end

-- A dimmed layer that swallows touches, with a panel image in the middle;
-- returns the layer and the panel. `onClose` runs when the panel closes.
function ui.panel(scene, image, title, onClose)
  local mask = gt.createMaskLayer()
  scene:addChild(mask, gt.CommonZOrder.TIPS_VIEW - 1)
  local panel = ui.sprite(mask, image, gt.winSize.width / 2, gt.winSize.height / 2)
  local size = panel:getContentSize()
  if title then ui.outlined(panel, title, 34, size.width / 2, size.height - 31, ui.GOLD) end
  local function close()
    gt.removePanelAnimation(panel, mask)
    if onClose then onClose() end
  end
  ui.button(panel, "lmain/img/btn_close.png", size.width - 24, size.height - 24, close)
  gt.popupPanelAnimation(panel)
  return mask, panel, close
end

return ui
