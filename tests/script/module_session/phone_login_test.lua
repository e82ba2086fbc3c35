-- The example login module's phone login, as a player goes through it, with
-- the modules delivered by the dev server's update site:
-- 1. a wrong SMS code is refused: the login scene stays and nothing is saved;
-- 2. the right code brings the answer with a token, which runs the update of
--    "main,hall" before the token login goes out; its answer reaches the
--    lobby and saves the phone login as the last one;
-- 3. the proxy restarting (a second after the first accepted login) drops
--    the connection: the client reconnects and logs in again by the token;
-- 4. the login scene shown afresh (as at the next start) logs in by the
--    saved token without a new code;
-- 5. a token the server does not know (an old install's) ends on the login
--    scene with nothing left to log in with, so no login loop follows.
-- seconds: 12
-- update-site: common login util main hall
-- devserver: --restart-after 1 --down-seconds 0.3
-- expect-output: phone login passed
local director = felt.Director.getInstance()
local scheduler = director:getScheduler()

local function runningScene()
  local scene = director:getRunningScene()
  return scene and scene:getClassName() or ""
end

-- Every answer of the two kinds, in arrival order, and the running scenes
-- one after the other.
local acks = {phone = {}, token = {}}
local watcher = {}
gt.registerEventListener(NetManager.MsgEvents.MoblieLoginAck, watcher, function(_, _, msg)
  acks.phone[#acks.phone + 1] = msg
end)
gt.registerEventListener(NetManager.MsgEvents.TokenLoginAck, watcher, function(_, _, msg)
  acks.token[#acks.token + 1] = msg
end)
local scenes = {}
scheduler:scheduleScriptFunc(function()
  local name = runningScene()
  if scenes[#scenes] ~= name then scenes[#scenes + 1] = name end
end, 0, false)

-- The scenes from the one running at `mark` on.
local function scenesSince(mark)
  return table.concat(scenes, " ", mark)
end

-- Runs the steps in turn: each waits until its `check` holds, then its `done`.
local function steps(list)
  local index, waited = 1, 0
  local id
  id = scheduler:scheduleScriptFunc(function(dt)
    local step = list[index]
    waited = waited + dt
    if step.check() then
      step.done()
      index, waited = index + 1, 0
      if index > #list then scheduler:unscheduleScriptEntry(id) end
    elseif waited > step.seconds then
      scheduler:unscheduleScriptEntry(id)
      error("timed out waiting for " .. step.what)
    end
  end, 0, false)
end

local NUMBER = "9876543210"
local loginScene, mark, firstSocket, token

steps({
  {what = "the start-up update and the login scene", seconds = 5,
   check = function() return runningScene() == "CCLoginScene" and director:getRunningScene().lobbyReady end,
   done = function()
     loginScene = director:getRunningScene()
     assert(gt.getClientToken() == "" and gt.getLastLoginType() == 0, "a fresh install")
     loginScene:onPhone(NUMBER, "0000")
   end},
  {what = "the refused phone login", seconds = 4, check = function() return #acks.phone == 1 end,
   done = function()
     assert(acks.phone[1].Ret ~= 0, "a wrong code is refused")
     assert(gt.getClientToken() == "" and gt.getLastLoginType() == 0, "nothing saved")
     mark = #scenes
     loginScene:onPhone(NUMBER, "1234")
   end},
  {what = "the lobby after the phone login", seconds = 6,
   check = function() return runningScene() == "CCMainScene" and #acks.token == 1 end,
   done = function()
     token = acks.phone[2].Token
     assert(acks.phone[2].Ret == 0 and type(token) == "string" and token ~= "", "the answer carries a token")
     assert(scenesSince(mark) == "CCLoginScene UpdateScene CCMainScene",
            "the lobby modules were brought up to date first: " .. scenesSince(mark))
     assert(acks.token[1].Ret == 0 and acks.token[1].userInfo.UserID == 10001, "the token login was accepted")
     assert(gt.getClientToken() == token and gt.getLastLoginType() == NetManager.LOGINTYPE.Mobile)
     assert(CCManager:getInstance():getLoginMsgTab().Token == token, "the token login is the login to send again")
     firstSocket = gt.gameSocket
     assert(firstSocket.isStartGame, "in a session")
   end},
  {what = "the token login after the proxy's restart", seconds = 6,
   check = function() return #acks.token == 2 and runningScene() == "CCMainScene" end,
   done = function()
     assert(acks.token[2].Ret == 0)
     assert(gt.gameSocket == firstSocket and firstSocket.isConnectSucc, "the same client, connected again")
     assert(#acks.phone == 2, "no new SMS code was asked for")
     mark = #scenes
     firstSocket:replaceToLogin()
   end},
  {what = "the token login of the login scene shown afresh", seconds = 5,
   check = function() return #acks.token == 3 and runningScene() == "CCMainScene" end,
   done = function()
     assert(acks.token[3].Ret == 0 and #acks.phone == 2)
     assert(scenesSince(mark):match("^CCMainScene CCLoginScene .*CCMainScene$"), scenesSince(mark))
     assert(gt.gameSocket ~= firstSocket, "a new client for the new login session")
     gt.saveClientToken("tok-of-an-old-install")
     gt.gameSocket:replaceToLogin()
   end},
  {what = "the refused token login", seconds = 5, check = function() return #acks.token == 4 end,
   done = function()
     assert(acks.token[4].Ret ~= 0, "an unknown token is refused")
     mark = #acks.token
   end},
  {what = "the login scene, staying", seconds = 4,
   check = function() return runningScene() == "CCLoginScene" and director:getRunningScene().lobbyReady end,
   done = function()
     assert(gt.getLastLoginType() == 0, "the refused session is forgotten")
     local waited = 0
     local id
     id = scheduler:scheduleScriptFunc(function(dt)
       waited = waited + dt
       if waited < 1.5 then return end
       scheduler:unscheduleScriptEntry(id)
       assert(#acks.token == mark and runningScene() == "CCLoginScene", "no login follows by itself")
       print("phone login passed")
     end, 0, false)
   end},
})

-- As the start-up does: the login modules first, then their login scene.
director:replaceScene(UpdateScene.create("common,login,util", function()
  director:replaceScene(require("llogin.CCLoginScene").create())
end))
