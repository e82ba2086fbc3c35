-- A round's result over a table, in the popup band: a title and a line on
-- the banner, named so a run's screenshots catch it. A line wider than the
-- banner shrinks to fit.

local ui = require("common.ui")

local ResultBanner = {}

local WIDTH = 660  -- lhd/img/banner.png
local LINE_ROOM = WIDTH - 40

function ResultBanner.show(scene, name, y, title, line)
  local banner = ui.sprite(scene, "lhd/img/banner.png", gt.winSize.width / 2, y, gt.CommonZOrder.TIPS_VIEW - 1)
  banner:setName(name)
  ui.outlined(banner, title, 44, WIDTH / 2, 86, ui.GOLD)
  local label = ui.outlined(banner, line, 26, WIDTH / 2, 36, ui.WHITE)
  local width = label:getContentSize().width
  if width > LINE_ROOM then label:setScale(LINE_ROOM / width) end
  ui.popIn(banner)
  return banner
end

-- Takes a banner away; nil when there was none or it is gone already.
function ResultBanner.close(banner)
  if banner and not banner:isDestroyed() then banner:removeFromParent() end
  return nil
end

return ResultBanner
