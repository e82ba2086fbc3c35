-- The global util module: the client-package address of a version, the
-- update server's configuration file, and the attribution tokens.
local util = {}

-- The decoded configuration file of the update server; filled once the
-- fetch below answers (the forced package update reads "apkVersion").
util.configJson = {}

-- Attribution tokens by event row, one column per channel index (1, 2).
-- Row 26 holds the payment-revenue tokens.
util.adEvent = {
  [1] = {"felt_login_c1", "felt_login_c2"},
  [2] = {"felt_register_c1", "felt_register_c2"},
  [10] = {"felt_enter_game_c1", "felt_enter_game_c2"},
  [26] = {"felt_revenue_c1", "felt_revenue_c2"},
}

-- The package URL and file name of client version `version`: the package
-- folder of the update server (or "apkBase" of the configuration file).
function util.getApkUrl(version)
  local name = "felt_" .. tostring(version) .. ".apk"
  local base = util.configJson.apkBase
  if type(base) ~= "string" or base == "" then
    base = Constant.getOss() .. "/" .. Constant.getFolder() .. "/apk"
  end
  return base .. "/" .. name, name
end

function util.loadConfig()
  gt.getHttp(Constant.getConfigUrl(), function(config)
    if type(config) == "table" then
      util.configJson = config
      gt.log("util: configuration loaded, apkVersion", tostring(config.apkVersion))
    end
  end, function()
    gt.log("util: the configuration file could not be fetched")
  end)
end

util.loadConfig()

return util
