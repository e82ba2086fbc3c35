-- Every name an updated module calls is published: a module written against
-- the documented surface finds each of these from the first line it runs.
-- expect-output: published names test passed

local groups = {
  gt = {
    "debugMode", "usePublish", "googlePlayApk", "clientNewVerion", "clientTempApkName", "autoChangeIp",
    "autoChangeIpMax", "curTimeStampIndia", "debugHeart", "customer", "defaultPackageName", "facebookId",
    "facebookKey", "debugChannelApk", "maxLogNum", "MASK_LAYER_OPACITY", "releaseMemory",
    "printMemoryInfo", "isCanSwitchLanguage", "fontNormal", "forceUpdate", "simulatorDisable",
    "agreeProfile", "useFixIp", "winSize", "winCenter", "scheduler", "targetPlatform", "channelId",
    "packageName", "appName", "deviceBrand", "systemModel", "clientVersion", "layersStack",
    "CommonZOrder", "EventType", "SaveKeyDef", "newPayIdList",
    -- state and saved login
    "isAndroidPlatform", "isIOSPlatform", "setLastGetServiceTime", "getLastGetServiceTime",
    "saveLastLoginType", "getLastLoginType", "clearLoginInfo", "saveClientToken", "getClientToken",
    -- bus and logging
    "registerEventListener", "dispatchEvent", "removeTargetEventListenerByType",
    "removeTargetAllEventListener", "removeAllEventListener", "log", "writeLog2File", "canWriteLog", "dump",
    "printTable", "printMemory", "releaseSceneMemory",
    -- start-up, branding, package update
    "getFirstSceneLogoName", "getUpdateSceneBgAndLogoName", "getLoginSceneConfig", "getGameConfig",
    "getGameBtnPositionList", "getIsHideStarwell", "getIsSorvelApk", "getIsMapletApk", "getisBriskenApk",
    "getisQuilletApk", "hasNewClient", "getDownloadApkName", "getNewApkUrl", "getForceUpdateApkName",
    "downloadApk",
    -- connection
    "parseProbufMsg", "setIpConfigList", "getChannelUrl",
    -- UI kit
    "pushLayer", "popLayer", "createCSNode", "createCSAnimation", "seekNodeByName", "setGlobalZOrders",
    "getWorldPos", "isDisplayVisible", "createTTFLabel", "setTTFLabelStroke", "setTTFLabelShadow",
    "createShaderState", "getMaskClipSprite", "createTraverseLightSprite", "addClipingNode",
    "createTableView", "addSkeletonAnimation", "getFrameSize", "addBtnPressedListener",
    "addPressedListener", "addClickEventListenerbtn", "shakeNode", "popupPanelAnimation",
    "removePanelAnimation", "createMaskLayer", "closeMaskLayer", "delayCommonPopup", "popupAgreementView",
    "showKeyboard", "createEditBox", "Messageage", "delayMessageText", "stringHandle", "setAutoSizeLabel",
    "showLoadingTips", "removeLoadingTips", "setDefaultPmdMsg",
    -- web and media
    "getHttp", "postHttp", "getDefaultHeadPath", "downLoadIcon", "getShareImgFile", "doCustomHead",
    "openSysAlbum", "uploadImage", "setCameraHeadCallback", "setAlbumHeadCallback",
    "setUploadImageCallback", "getUploadParam", "cameraPhotoAndUpload", "openSysAlbumAndUpload",
    "uploadPhoto", "cameraPhoto", "openSysPhotoAlbum", "addSpriteWithPath",
    -- native host
    "getMetaData", "getPackUniIdStr", "getPackFacebookId", "getPackFacebookSecret", "getChannelId",
    "getClientVersion", "getAppName", "getPackageName", "getDeviceBrand", "getSystemModel", "getKeyHash",
    "getDeviceBoardName", "getDeviceBootLoader", "getBaseband_Ver", "getPhoneMccAndMnc",
    "getVersionCodeAndName", "getDeviceImei", "getIsSimulator", "getPlatformNumber", "checkPermission",
    "requestCameraPermission", "requestReadStoragePermission", "requestWriteStoragePermission",
    "requestLocationPermission", "requestLocationPermissionEx", "setLocation", "getDeviceLocation",
    "locationCallback", "isLocationEnabled", "openLocation", "getLocationByGoogleApi", "getFacebookId",
    "getFacebookKey", "registerFBLoginCallback", "registerFBShareCallback", "getShareContent",
    "shareToWhatsapp", "shareToFacebook", "shareToChooser", "openWebView", "openDownLoadURL",
    "openSevicesURL", "setClipText", "exitApp", "restartApp", "doAppsFlyerTrackEvent", "adEvent",
    "adEventRevenue", "getChannelIndex", "adEventUpdate", "adEventUpdateFailNetwork",
    "adEventUpdateFailDownload", "dealClicksData", "sendClicksData",
    -- commerce
    "isNewPayType", "getNewPayTypeId", "getWithdrawalType", "updateSeviceNumber", "getShopViewConfig",
    "getBankConfig", "showShopView", "startPayForSDK_B_Pay", "preloadRazorpaySdk", "reqRazorPayKey",
    "reqRazorPayOrderID", "startKZRazorpay",
    -- utilities
    "trim", "urlEncode", "urlDecode", "checkName", "checkEmail", "convertNumberForShort", "onCoinUnitNum",
    "declarEnumWithTable", "getTableMinKey", "setRandomSeed", "getRangeRandom", "convertFullDate",
    "convertDayMonth", "getLast7Date", "getGivedTimeStr", "getCurrentTimeStr", "getIndiaTimeTamp",
    "convertTimeSpanToString", "getLocalTimeSpanStr",
  },
  _G = {
    "writeLog2File", "getLogFileName", "trim", "getIndiaTimeTamp", "class", "felt", "languageString",
    "Helper", "Sound", "Sdk",
  },
  FirstScene = {"create", "getLogoName"},
  AssetsManagerImpl = {"new", "checkUpdate", "isSupport", "addSearchPath", "deleteDir", "deleteVersion",
                       "reset", "release", "reloadModule", "enterScene"},
  Constant = {"getFolder", "getOss", "getConfigUrl", "OSS_URL", "OSS_AWS_URL"},
  MyApp = {"create", "run"},
  MsgProbuf = {"getMessageHead", "packData", "unpackData", "MsgId", "MsgName", "getMsgNameById"},
  ProbufParseLib = {"baseMsgLib"},
  CCGameSocket = {"create", "connect", "close", "sendMessage", "send", "receive", "registerMsgListener",
                  "unregisterMsgListener", "dispatchMessage", "replaceToLogin", "getNetworkError",
                  "getNetworkErrorEx", "initSocketBuffer", "setIsStartGame", "setIsCloseHeartBeat",
                  "setPlayerUUID", "getPlayerUUID", "sendHeartbeat", "onRcvHeartbeat",
                  "getLastReplayInterval", "update", "updateNetWork", "reloginServer", "SendRelogin",
                  "networkErrorEvt", "showRetryUi"},
  NetState = {"beginNetListener", "stopNetListener", "getNetWorkType", "isNetworkAvailable", "isNetwork",
              "isWifi", "isWAN"},
  CCPackageDefine = {"setIpConfigList", "getLoginServer", "getLoginServerExt", "getLoginServerEx",
                     "getChannelUrl", "getShopBuyUrlNew"},
  NetManager = {"getInstance"},
  ["NetManager:getInstance()"] = {"registerAllMsgListener", "sendMessage", "sendTokenLogin", "LOGINTYPE",
                                  "GameID", "TokenExpireId", "FreeModeID", "NormalModeID", "ErrorCode_En",
                                  "ErrorCode_Ind", "ErrorCode", "TipInfo_En", "TipInfo_Ind", "TipInfo",
                                  "MsgEvents", "UI_MsgEvents"},
  ["CCManager:getInstance()"] = {"Controller", "resetData", "reLogin", "sendReqMoblieLogin",
                                 "sendTokenLogin", "sendMobileLogin", "saveLoginData", "getLoginMsgTab",
                                 "destroy", "connectGameSocket"},
  ["CCManager:getInstance().Controller"] = {"getIsEnterMainScene", "getLocation", "reqAllGameCount",
                                            "sendReqTime", "stopSheduleReqTime"},
  CommonPopup = {"create", "TitleID", "ColorID"},
  Keyboard = {"create"},
  CCLoadingTipsView = {"create"},
  PMDMsg = {"create"},
  HttpFileDownLoadUtil = {"getInstance", "new"},
  IconDownLoadManager = {"create"},
  Sdk = {"doFaceBookLogin", "doFaceBookShare", "changedActivityOrientation", "doWhatsShare",
         "openWhatsAppWithId"},
  Sound = {"create", "SID"},
  ["Sound.create()"] = {"playClickBtnSound", "playEffect", "stopEffect", "pauseEffect", "resumeEffect",
                        "playVoice", "playMusic", "stopMusic", "setSoundEffectVolume",
                        "getSoundEffectVolume", "setMusicVolume", "getMusicVolume", "pauseAllSound",
                        "resumeAllSound", "vibrate"},
  Helper = {"setDefault", "setReadOnly", "loadCSV", "sz_T2S", "splitTableString", "writeTableFile",
            "saveTableToFile", "createClipMenu", "onOpenLayer", "onCloseLayer"},
  table = {"copy", "deepcopy"},
  string = {"lastString"},
  math = {"radian2angle", "angle2radian"},
  publicUtils = {"emojiSpeed", "getDistance", "getRunTime", "getAngleByPos"},
  languageString = {"language", "English", "Hindi"},
}

local function resolve(owner)
  local chunk = assert(load("return " .. owner, "=" .. owner))
  return chunk()
end

local missing = {}
for owner, names in pairs(groups) do
  local ok, holder = pcall(resolve, owner)
  if not ok or holder == nil then
    missing[#missing + 1] = owner .. " (the owner itself: " .. tostring(holder) .. ")"
  else
    for _, name in ipairs(names) do
      if holder[name] == nil then
        missing[#missing + 1] = owner .. "." .. name
      end
    end
  end
end
table.sort(missing)
if #missing > 0 then
  error(#missing .. " published names missing:\n  " .. table.concat(missing, "\n  "))
end
-- The pushed layers read as a list, bottom first, and cannot be replaced.
local scene = felt.Scene.create("PublishedNamesScene")
felt.Director.getInstance():runWithScene(scene)
local layer = felt.Layer and felt.Layer.create() or felt.Node.create()
gt.pushLayer(layer)
assert(#gt.layersStack == 1 and gt.layersStack[1] == layer, "layersStack lists the pushed layer")
gt.popLayer()
assert(#gt.layersStack == 0, "layersStack is empty after popLayer")
assert(not pcall(function() gt.layersStack = {} end), "layersStack is read-only")
print("published names test passed")
