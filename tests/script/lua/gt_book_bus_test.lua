-- The address book handed to gt.setIpConfigList is shared, not copied, and
-- gt.eventsListener shows the bus's subscriptions.
-- expect-output: gt book and bus test passed

local channel = "c" .. gt.getChannelId()
local book = {[channel] = {ip = {{ip = "10.0.0.1", port = "30202"}}, url = "http://first"}}
gt.setIpConfigList(book)
assert(CCPackageDefine.getLoginServerEx().ip == "10.0.0.1")
book[channel].ip[1] = {ip = "10.0.0.2", port = "30203"}
local picked, position = CCPackageDefine.getLoginServerEx()
assert(picked.ip == "10.0.0.2" and picked.port == "30203" and position == 1,
       "an edit made after handing the book over is used")
local ok, message = pcall(gt.setIpConfigList, 5)
assert(not ok and message:find("address book table expected", 1, true), message)

local listener = {}
local function onBalance() end
local function onTime() end
gt.registerEventListener("UI_GetBalanceAck", listener, onBalance)
gt.registerEventListener("UI_GetBalanceAck", gt, onTime)
local subscriptions = gt.eventsListener
local entries = subscriptions.UI_GetBalanceAck
assert(#entries == 2, "two entries")
assert(entries[1][1] == listener and entries[1][2] == onBalance, "oldest first, as {target, method}")
assert(entries[2][1] == gt and entries[2][2] == onTime)
gt.removeTargetAllEventListener(listener)
assert(#gt.eventsListener.UI_GetBalanceAck == 1 and subscriptions ~= gt.eventsListener)
gt.removeAllEventListener()
assert(next(gt.eventsListener.UI_GetBalanceAck or {}) == nil, "lists are emptied, never deleted")
assert(not pcall(function() gt.eventsListener = {} end), "read-only")

print("gt book and bus test passed")
