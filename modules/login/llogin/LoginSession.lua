-- What the login module does for the shell before and at a login: register
-- its protocol schemas, hand over the address book, create a socket client
-- per login session with every handler registered, connect through
-- CCManager and send the login body CCManager makes.
local dev = require("common.dev")
local addressBook = require("llogin.ipConfig")

local LoginSession = {}

local SCHEMA_FILES = {"common.proto", "account.proto", "lobby.proto", "table.proto", "games.proto"}
local schemasRegistered = false

-- The module's own copy of the schemas replaces the shell's, once per run.
function LoginSession.registerSchemas()
  if schemasRegistered then return true end
  local sources = {}
  for _, file in ipairs(SCHEMA_FILES) do
    local text = felt.FileUtils.getStringFromFile("llogin/proto/" .. file)
    if not text or text == "" then
      gt.log("LoginSession: schema file missing", file)
      return false
    end
    sources[#sources + 1] = {name = file, text = text}
  end
  schemasRegistered = MsgProbuf.registerSchemas(sources) and true or false
  gt.log("LoginSession: schemas registered", tostring(schemasRegistered))
  return schemasRegistered
end

-- The book, and the first address to try: --proxy in development runs, the
-- address of the last successful login, else one of the channel's list.
function LoginSession.handOverAddressBook()
  local book = addressBook()
  local override = dev.proxy()
  if override then
    for _, row in pairs(book) do row.ip = {override} end
  end
  gt.setIpConfigList(book)
  if override then
    gt.LoginServer = override
    return
  end
  local savedIp = felt.UserDefault.getStringForKey(gt.SaveKeyDef.SAVE_ServerIP, "")
  local savedPort = felt.UserDefault.getStringForKey(gt.SaveKeyDef.SAVE_ServerPort, "")
  if savedIp ~= "" and savedPort ~= "" then
    gt.LoginServer = {ip = savedIp, port = savedPort}
  else
    gt.LoginServer = CCPackageDefine.getLoginServerEx()
  end
end

function LoginSession.prepare()
  LoginSession.registerSchemas()
  LoginSession.handOverAddressBook()
end

-- A new socket client for a new login session, every handler registered.
local function newSocket()
  if gt.gameSocket then gt.gameSocket:close(true) end
  gt.gameSocket = CCGameSocket.create()
  NetManager:getInstance():registerAllMsgListener()
end

-- Connects to gt.LoginServer; `send` runs once connected. A failed connect
-- shows CCManager's popup and may move gt.LoginServer (UI_ChangeIpMsg).
local function connect(description, send, onFailed)
  newSocket()
  CCManager:getInstance():connectGameSocket("", send, onFailed, description)
end

function LoginSession.guestLogin(onFailed)
  connect("guest login", function()
    local manager = CCManager:getInstance()
    gt.loginType = NetManager.LOGINTYPE.Guest
    local body = manager:getLoginMessageBody()
    body.Origin = NetManager.LOGINTYPE.Guest
    manager:sendMobileLogin(body)
  end, onFailed)
end

function LoginSession.phoneLogin(number, code, onFailed)
  connect("phone login", function()
    local manager = CCManager:getInstance()
    gt.loginType = NetManager.LOGINTYPE.Mobile
    local body = manager:getMoblieLoginMessageBody()
    body.modileNum = number
    body.smsCode = code
    manager:sendReqMoblieLogin(body)
  end, onFailed)
end

-- A saved phone session: the phone login's token, kept by the shell, logs
-- in again without a new SMS code.
function LoginSession.hasSavedPhoneSession()
  return gt.getLastLoginType() == NetManager.LOGINTYPE.Mobile and gt.getClientToken() ~= ""
end

function LoginSession.tokenLogin(onFailed)
  connect("token login", function()
    gt.loginType = NetManager.LOGINTYPE.Mobile
    CCManager:getInstance():sendTokenLogin({Token = gt.getClientToken()})
  end, onFailed)
end

return LoginSession
