-- Development inputs: the proxy address and the automatic login given on
-- felt's command line (--proxy, --login), and the guided tour of the run
-- (--tour), and the table to go straight to (--enter-game). Release builds
-- have none of them.
local dev = {}

local inputs = felt.devInputs and felt.devInputs() or {}

-- {ip = "host", port = "port"} of --proxy, or nil.
function dev.proxy()
  local text = inputs.proxy
  if type(text) ~= "string" then return nil end
  local host, port = text:match("^(.+):(%d+)$")
  if not host then return nil end
  return {ip = host, port = port}
end

-- "guest", or {number = ..., code = ...} for mobile:NUMBER:CODE, or nil.
function dev.login()
  local text = inputs.login
  if text == "guest" then return "guest" end
  if type(text) == "string" then
    local number, code = text:match("^mobile:(%d+):(%d+)$")
    if number then return {number = number, code = code} end
  end
  return nil
end

-- The game id of --enter-game: the lobby enters its table at once; or nil.
function dev.enterGame()
  return math.tointeger(inputs.enterGame)
end

function dev.tour()
  return inputs.tour == true
end

-- Runs `step` on `node` after `seconds` when the tour is on.
function dev.later(node, seconds, step)
  if not dev.tour() then return end
  node:scheduleOnce(function() if not node:isDestroyed() then step() end end, seconds)
end

return dev
