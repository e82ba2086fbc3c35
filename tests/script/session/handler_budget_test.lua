-- A message handler that never returns is ended by the time budget when a
-- real frame from the proxy reaches it: one report with the handler's line,
-- and the session goes on (the next handler runs, timers fire).
-- seconds: 6
-- expect-exit: 1
-- expect-count: 1 time budget exceeded
-- expect-match: handler_budget_test.lua:[0-9]+: time budget exceeded
-- expect-output: handler budget passed
local login = require("session_login")

login.registerSchemas()
login.handOverAddressBook()
local socket = login.newSocket()
local pushId = MsgProbuf.MsgId.Client2ProxyPushInGame
local entered = 0
socket:registerMsgListener(pushId, {}, function(_, msg)
  entered = entered + 1
  if entered == 1 then
    while true do end
  end
end)
login.guestLogin()

login.waitFor("the runaway handler", 5, function() return entered == 1 end, function()
  -- The shell goes on: the same handler answers the next message at once.
  assert(socket:dispatchMessage({m_msgId = pushId, GameID = 0}))
  assert(entered == 2)
  print("handler budget passed")
end)
