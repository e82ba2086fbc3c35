-- A Lua login module logs in as a guest and reaches the lobby, is kicked out,
-- and logs in again on a new socket client. Lua listeners of the session's
-- events get the message tables C++ listeners get.
-- seconds: 8
-- devserver: --kick-on Client2ProxyReqRebateInfo=1
-- expect-output: guest session passed
local login = require("session_login")

local balances, lobbies = {}, 0
local listener = {}
gt.registerEventListener("UI_GetBalanceAck", listener, function(self, name, msg)
  balances[#balances + 1] = msg
end)
gt.registerEventListener(NetManager.MsgEvents.PushInGame, listener, function(self, name, msg)
  assert(msg.GameID == 0 and msg.m_msgId == MsgProbuf.MsgId.Client2ProxyPushInGame, "the decoded push")
  lobbies = lobbies + 1
end)

login.registerSchemas()
login.handOverAddressBook()
assert(CCPackageDefine.getChannelUrl() == "http://127.0.0.1:9")
local first = login.newSocket()
login.guestLogin()

login.waitFor("the first lobby", 5, function() return lobbies == 1 and login.runningScene() == "CCMainScene" end, function()
  assert(first.isConnectSucc and first.isStartGame, "logged in: " .. tostring(first.isStartGame))
  login.waitFor("the balance", 3, function() return #balances >= 1 end, function()
    assert(balances[1].ToalGold == 5000 and balances[1].Res == 0, "the balance answer as a Lua table")
    -- The dev server answers this request with a kick-out.
    assert(NetManager:getInstance():sendReqRebateInfo({UserID = 10001}))
    login.waitFor("the login scene", 3, function() return login.runningScene() == "CCLoginScene" end, function()
      assert(not first.isConnectSucc and first.scheduleHandler == 0, "the old client is closed and idle")
      local second = login.newSocket()
      assert(second ~= first)
      login.guestLogin()
      login.waitFor("the second lobby", 5, function() return lobbies == 2 and login.runningScene() == "CCMainScene" end,
        function()
          assert(gt.gameSocket == second and second.isConnectSucc)
          print("guest session passed")
        end)
    end)
  end)
end)
