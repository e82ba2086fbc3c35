-- Commerce from Lua: the pay channel, the shop view
-- of the updated module, and the payment sheets launched from Lua with the
-- host calling the callback back.
-- seconds: 0.5
-- platform: android
-- expect-output: sdk payment result success
-- expect-output: razorpay result paid
-- expect-output: shop view shown
-- expect-output: bank configuration applied as it came
-- expect-output: shop payment test passed

local base = os.getenv("FELT_TEST_HTTP")
local host = felt.ScriptedHost
local activity = "org/felt/app/AppActivity"

assert(gt.isNewPayType() == true and gt.getNewPayTypeId() == "razorpaySdk", "payChannel 13 by default")
assert(gt.getWithdrawalType() == 0)

-- The generic SDK payment, from client 1.1.0 on.
host.answerText(activity .. ".getClientVersion", "1.1.2")
host.answerNothing(activity .. ".startSdkPay")
gt.startPayForSDK_B_Pay(3, "hash", "partner", "txn", function(result)
  print("sdk payment result " .. result)
end)
local pay = host.calls(activity .. ".startSdkPay")[1]
assert(pay[1] == "hash,partner,txn" and pay[2] == 3 and pay[3] == "<callback>")
assert(host.fireCallback(activity .. ".startSdkPay", "success"))

-- The Razorpay checkout with its options text.
host.answerNothing(activity .. ".startKZRazorpay")
gt.startKZRazorpay("rzp_key", "Felt", "Deposit", "https://cdn.felt.example/l.png", "order_1", "#3399cc", "INR", 500,
  "", "", true, function(result)
    print("razorpay result " .. result)
  end)
local sheet = host.calls(activity .. ".startKZRazorpay")[1]
assert(sheet[1] == "rzp_key" and sheet[3] == true)
assert(sheet[2] == "name=Felt,description=Deposit,image=https://cdn.felt.example/l.png,order_id=order_1," ..
  "theme.color=#3399cc,currency=INR,amount=500,prefill.email=,prefill.contact=", sheet[2])
assert(host.fireCallback(activity .. ".startKZRazorpay", "paid"))

-- A value that would add an option refuses the launch.
gt.startKZRazorpay("rzp_key", "Felt", "Deposit", "", "order_1,amount=1", "", "INR", "5", "", "", false, function()
  error("a refused sheet must not call back")
end)
assert(#host.calls(activity .. ".startKZRazorpay") == 1)

host.answerNothing(activity .. ".preloadRazorpay")
gt.preloadRazorpaySdk()
gt.preloadRazorpaySdk()
assert(#host.calls(activity .. ".preloadRazorpay") == 1, "once per run")

-- The shop view: built from lmain/shop/ShopView on the next frame.
local scene = felt.Scene.create("ShopTest")
felt.Director.getInstance():replaceScene(scene)
local lobby = felt.Node.create()
local old = felt.Node.create()
scene:addChild(lobby)
scene:addChild(old)
gt.showShopView(lobby, old)
assert(lobby:getChildByName("ShopView") == nil, "not before the next frame")
scene:scheduleOnce(function()
  assert(lobby:getChildByName("ShopView") ~= nil, "added to the parent")
  assert(old:isDestroyed(), "the view it replaces is detached")
  print("shop view shown")
end, 0.1)
gt.showShopView(nil)

-- The channel's configuration, sent with its codes as texts, is applied as
-- it came and converted where it is read.
gt.setIpConfigList({c10000 = {url = base, ip = {{ip = "127.0.0.1", port = "1"}}}})
gt.getBankConfig()
gt.getShopViewConfig()
scene:scheduleOnce(function()
  assert(gt.getNewPayTypeId() == "razorpay" and gt.isNewPayType(), tostring(gt.getNewPayTypeId()))
  assert(gt.getWithdrawalType() == "9")
  print("bank configuration applied as it came")
end, 0.3)

scene:scheduleOnce(function()
  print("shop payment test passed")
end, 0.4)
