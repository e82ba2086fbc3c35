-- Start-up and updates from Lua: reloadModule gives the new code after a
-- module file was rewritten in the writable folder, enterScene hands the
-- module its runScene, and the branding, game list, Constant and package
-- functions answer. A broken update reaches the error trap (hence exit 1)
-- and gives nil.
-- expect-exit: 1
-- expect-output: reloaded_mod.lua:1: unexpected symbol near <eof>
-- expect-output: update modules test passed

local updater = AssetsManagerImpl.new("common", "the-runner")
local writable = felt.FileUtils.getWritablePath()

local function writeModule(name, source)
  local file = assert(io.open(writable .. name .. ".lua", "w"))
  file:write(source)
  file:close()
end

writeModule("reloaded_mod", "return {version = 1}")
assert(require("reloaded_mod").version == 1)
writeModule("reloaded_mod", "return {version = 2}")
assert(require("reloaded_mod").version == 1, "require keeps the loaded module")
local fresh = AssetsManagerImpl.reloadModule("reloaded_mod")
assert(fresh.version == 2, "reloadModule gives the new code")
assert(require("reloaded_mod") == fresh, "and the loader now holds it")
assert(updater:reloadModule("reloaded_mod").version == 2, "also as a method")
writeModule("reloaded_mod", "return {version = ")
assert(AssetsManagerImpl.reloadModule("reloaded_mod") == nil, "a broken update gives nil")

writeModule("entered_mod", [[
local M = {}
function M.newScene(getRunner) M.runner = getRunner() return "built" end
return M
]])
assert(updater:enterScene("entered_mod") == "built")
assert(require("entered_mod").runner == "the-runner", "newScene got a function returning runScene")

assert(AssetsManagerImpl.isSupport() == true)
assert(type(Constant.getFolder()) == "string" and Constant.getFolder() ~= "")
assert(Constant.getConfigUrl() == Constant.getOss() .. "/" .. Constant.getFolder() .. "/config")
assert(Constant.OSS_URL == "http://127.0.0.1:8765/oss" and Constant.OSS_AWS_URL == "http://127.0.0.1:8765/cdn")

assert(gt.getFirstSceneLogoName() == "res/login/logo.jpg", "no app name: the default logo")
local bg, logo = gt.getUpdateSceneBgAndLogoName()
assert(bg == "login/login_img_bg.png" and logo == "login/login_img_logoBr.png")
local config = {gt.getLoginSceneConfig()}
assert(#config == 7 and config[5] == 0 and config[6] == "")
local games = gt.getGameConfig()
assert(#games == 6 and games[1] == 1005 and games[2] == 1004)
local positions = gt.getGameBtnPositionList()
local win = gt.winSize
assert(#positions == 6 and math.abs(positions[1].x - win.width * 0.14) < 1e-3 and positions[6].x > win.width)
for _, name in ipairs({"getIsHideStarwell", "getIsSorvelApk", "getIsMapletApk", "getisBriskenApk", "getisQuilletApk"}) do
  assert(gt[name]() == false, name)
end

assert(gt.hasNewClient() == false, "the desktop never forces a package update")
assert(gt.getForceUpdateApkName() == "kz0928.apk")
assert(gt.downloadApk("http://127.0.0.1:9/a.apk", "a.apk", function() end) == false, "not Android")

local first = FirstScene.create()
assert(first:getClassName() == "FirstScene" and first:getLogoName() == "res/login/logo.jpg")
assert(gt.resVersion == "1.0.0", "the logo scene presets the resource version")
assert(MyApp.create() == MyApp)
print("update modules test passed")
