-- Avatars through IconDownLoadManager with the scripted native host: the
-- manager asks UtilityExtension for the download, the stand-in host fetches
-- the file and writes it under the negated id, the manager takes it over and
-- announces it; gt.downLoadIcon fetches an image itself and calls back.
-- seconds: 1.5
-- platform: android
-- expect-output: host asked for the avatar
-- expect-output: avatar taken over for 77
-- expect-output: downLoadIcon called back
-- expect-output: cached icon called back at once

local base = os.getenv("FELT_TEST_HTTP")
local writable = os.getenv("FELT_TEST_WRITABLE")
local host = felt.ScriptedHost
local extension = "org/felt/ext/UtilityExtension"

assert(gt.getDefaultHeadPath() == "Hall/base/default_head.png")
assert(gt.getShareImgFile("no/such/image.png") == nil)

local scene = felt.Scene.create("IconTest")
felt.Director.getInstance():replaceScene(scene)
local manager = IconDownLoadManager.create()
scene:addChild(manager)
local avatar = felt.Node.create()
scene:addChild(avatar)

local listener = {}
gt.registerEventListener("DownloaHeadFinish", listener, function(self, name, info)
  assert(info.userId == 77, "the player's id")
  print("avatar taken over for " .. info.userId)
end)

-- The stand-in host: downloads what it was asked for into the writable
-- directory under the avatar name of the negated id, as the real one does.
host.answerNothing(extension .. ".httpDownloadImage")
local fetcher = HttpFileDownLoadUtil.new()
fetcher:setSaveFolder("host")

scene:scheduleOnce(function()
  assert(manager:attach(avatar, 77, "") == false, "no usable URL and nothing cached")
  assert(manager:attach(avatar, 77, base .. "/avatar.png") == nil)
  local calls = host.calls(extension .. ".httpDownloadImage")
  assert(#calls == 1 and calls[1][1] == base .. "/avatar.png" and calls[1][2] == -77, "URL and negated id")
  print("host asked for the avatar")
  -- The callback holds the fetcher: a fetcher nothing holds may be collected
  -- with its request in flight, and then it never calls back.
  fetcher:sendHttpRequest(calls[1][1], -77, function(result, _, path)
    assert(fetcher and result == "success")
    assert(os.rename(path, writable .. "head_img_-77.png"))
  end)
end, 0.05)

gt.downLoadIcon(base .. "/avatar.png", "rummy", 5, false, function(path)
  assert(path == writable .. "image_rummy_5.png", path)
  print("downLoadIcon called back")
  gt.downLoadIcon(base .. "/never-fetched.png", "rummy", 5, false, function(again)
    assert(again == path)
    print("cached icon called back at once")
  end)
end)
