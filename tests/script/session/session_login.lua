-- A small login module for the session tests: what an updated login module
-- does for the shell, step by step (schemas, address book, a socket client
-- per login session, connect, login).
local M = {}

function M.registerSchemas()
  assert(MsgProbuf.registerProtoFolder("proto/"), "the schemas register")
  -- A module registering its set again at the next login is harmless.
  assert(MsgProbuf.registerProtoFolder("proto/"))
end

function M.handOverAddressBook()
  local text = assert(felt.devInputs().proxy, "the test runs with --proxy")
  local host, port = text:match("^(.+):(%d+)$")
  gt.setIpConfigList({c10000 = {ip = {{ip = host, port = port}}, url = "http://127.0.0.1:9"}})
  gt.LoginServer = {ip = host, port = port}
end

function M.newSocket()
  gt.gameSocket = CCGameSocket.create()
  NetManager:getInstance():registerAllMsgListener()
  return gt.gameSocket
end

-- Connects to gt.LoginServer and runs `send` once connected.
function M.connect(send)
  CCManager:getInstance():connectGameSocket("", send, function() error("the connect failed") end, "session test")
end

function M.guestLogin()
  M.connect(function()
    local manager = CCManager:getInstance()
    gt.loginType = NetManager.LOGINTYPE.Guest
    local body = manager:getLoginMessageBody()
    body.Origin = NetManager.LOGINTYPE.Guest
    assert(manager:sendMobileLogin(body) == true, "the login was queued")
  end)
end

function M.phoneLogin(number, code)
  M.connect(function()
    local manager = CCManager:getInstance()
    gt.loginType = NetManager.LOGINTYPE.Mobile
    local body = manager:getMoblieLoginMessageBody()
    body.modileNum = number
    body.smsCode = code
    assert(manager:sendReqMoblieLogin(body) == true)
  end)
end

-- Calls `check` every frame until it returns true; fails after `seconds`.
function M.waitFor(what, seconds, check, done)
  local scheduler = felt.Director.getInstance():getScheduler()
  local waited = 0
  local id
  id = scheduler:scheduleScriptFunc(function(dt)
    waited = waited + dt
    if check() then
      scheduler:unscheduleScriptEntry(id)
      done()
    elseif waited > seconds then
      scheduler:unscheduleScriptEntry(id)
      error("timed out waiting for " .. what)
    end
  end, 0, false)
end

function M.runningScene()
  local scene = felt.Director.getInstance():getRunningScene()
  return scene and scene:getClassName() or ""
end

return M
