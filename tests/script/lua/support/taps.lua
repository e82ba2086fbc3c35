-- Taps for the Lua UI tests: a touch that begins and ends at one point, or
-- at the middle of a node.
local touches = felt.Director.getInstance():getTouchDispatcher()

local taps = {}

function taps.tapAt(x, y)
  touches:touchBegan(x, y)
  touches:touchEnded(x, y)
end

function taps.tap(node)
  local size = node:getContentSize()
  local at = node:convertToWorldSpace(size.width / 2, size.height / 2)
  taps.tapAt(at.x, at.y)
end

return taps
