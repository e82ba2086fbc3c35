-- The native surface against the scripted host: a permission request the
-- host answers by calling Lua, the camera permission chain, the raw
-- static-method call with a callback, the replaceable simulator check,
-- identity caches, sharing and analytics.
-- seconds: 0.5
-- platform: android
-- expect-output: camera permission answered
-- expect-output: cameraPhoto went on after the grant
-- expect-output: raw call answered
-- expect-output: share outcome reached Lua
-- expect-output: native host test passed

local host = felt.ScriptedHost
local activity = "org/felt/app/AppActivity"
local sdk = "org/felt/lib/SDK"

-- A permission request answered later by the host, with one text.
host.answerNothing(sdk .. ".requestCameraPermission")
gt.requestCameraPermission(function(result)
  assert(result == "android.permission.CAMERA,0", result)
  print("camera permission answered")
end)
assert(host.fireCallback(sdk .. ".requestCameraPermission", "android.permission.CAMERA,0"))

-- cameraPhoto asks for the camera, then (once granted) checks the storage
-- permission before calling back.
host.answerText(activity .. ".getClientVersion", "1.1.2")
local granted = {}
host.answerBool(activity .. ".checkPermission", false)
host.answerNothing(sdk .. ".requestWriteStoragePermission")
local scene = felt.Scene.create("NativeTest")
felt.Director.getInstance():replaceScene(scene)
gt.cameraPhoto(function()
  print("cameraPhoto went on after the grant")
end)
assert(#host.calls(sdk .. ".requestCameraPermission") == 2, "asked for the camera")
scene:scheduleOnce(function()
  -- The user grants: camera first, then storage.
  host.answerBool(activity .. ".checkPermission", true)
  assert(host.fireCallback(sdk .. ".requestCameraPermission", "android.permission.CAMERA,0"))
end, 0.05)

-- The raw call: texts, integers, booleans, fractions and callbacks.
host.answerText("org/felt/app/Custom.echo", "answered")
local ok, answer = felt.callStaticMethod("org/felt/app/Custom", "echo", {"text", 7, true, 1.5, function(text)
  assert(text == "later")
  print("raw call answered")
end})
assert(ok == true and answer == "answered")
local call = host.calls("org/felt/app/Custom.echo")[1]
assert(call[1] == "text" and call[2] == 7 and call[3] == true and call[4] == 1.5 and call[5] == "<callback>")
assert(host.fireCallback("org/felt/app/Custom.echo", "later"))
local failed = felt.callStaticMethod("org/felt/app/Missing", "nothing")
assert(failed == false, "a method the host lacks fails")
assert(not pcall(felt.callStaticMethod, "C", "m", {{}}), "a table is no bridge argument")

-- The simulator check is replaceable and read at each call.
assert(gt.getPlatformNumber() == 0)
gt.getIsSimulator = function() return true end
assert(gt.getPlatformNumber() == -1)

-- Identity answers are cached in gt once known.
host.answerText(activity .. ".getChannelId", "20049")
assert(gt.getChannelId() == 20049)
assert(gt.getChannelIndex() == 2)
host.answerText(activity .. ".getPhoneMccAndMnc", "405,86")
assert(gt.getPhoneMccAndMnc() == "405,86")
assert(gt.getDeviceImei() == gt.getDeviceImei(), "the client mark is fixed once saved")

-- Sharing: the outcome comes back through the share callback.
host.answerNothing(activity .. ".setfbShareCallbackFunc")
host.answerNothing(activity .. ".doShare")
Sdk.doFaceBookShare(1, "https://felt.example", "share.png", "caption", "quote")
Sdk:doWhatsShare("https://felt.example", "hello")
gt.registerFBShareCallback(function(outcome)
  assert(outcome == "cancel")
  print("share outcome reached Lua")
end)
assert(host.fireCallback(activity .. ".setfbShareCallbackFunc", "cancel"))
local share = host.calls(activity .. ".doShare")[1]
assert(share[1]:find('"shareType":1') and share[1]:find('"pathType":"res"'), share[1])

-- Analytics reach the host on Android.
host.answerNothing(activity .. ".doAppsFlyerTrackEvent")
assert(gt.doAppsFlyerTrackEvent("FirstLogin_20049", "userLogin:1") == true)
gt.dealClicksData(1004, 3)
gt.dealClicksData(1004)

scene:scheduleOnce(function()
  print("native host test passed")
end, 0.3)
