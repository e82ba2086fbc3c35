-- A Lua handler registered with the socket client receives a pushed message
-- as a Lua table, replaces the shell's handler for that id, and can hand the
-- message on to NetManager's handler, which shows the lobby.
-- seconds: 6
-- expect-output: push handler passed
local login = require("session_login")

login.registerSchemas()
login.handOverAddressBook()
local socket = login.newSocket()
local pushId = MsgProbuf.MsgId.Client2ProxyPushInGame
local seen = {}
local target = {name = "lobby watcher"}
socket:registerMsgListener(pushId, target, function(self, msg)
  assert(self == target, "called with the target as its object")
  assert(type(msg) == "table" and msg.m_msgId == pushId and msg.GameID == 0, "the decoded push")
  seen[#seen + 1] = msg
  NetManager:getInstance():onPushInGame(msg)
end)
login.guestLogin()

login.waitFor("the pushed message", 5, function() return #seen == 1 and login.runningScene() == "CCMainScene" end,
  function()
    -- A frame for an id without a handler is dropped, so nothing more reaches Lua.
    socket:unregisterMsgListener(pushId)
    assert(socket:dispatchMessage({m_msgId = pushId}) == false)
    print("push handler passed")
  end)
