-- HttpFileDownLoadUtil from Lua: the shared instance and private ones, the
-- readable fields, the three callbacks, POST bodies, failures, and an
-- instance dropped while its request runs.
-- seconds: 1.5
-- expect-output: download ok
-- expect-output: chained ok
-- expect-output: not found ok
-- expect-output: post ok
-- expect-output: dropped instance stayed silent

local base = os.getenv("FELT_TEST_HTTP")
local writable = os.getenv("FELT_TEST_WRITABLE")

local shared = HttpFileDownLoadUtil.getInstance()
assert(shared == HttpFileDownLoadUtil:getInstance(), "one shared instance, called with '.' or ':'")
assert(shared.status == "wait" and shared.parentFolder == "res", "initData's fields")
assert(shared.path == writable .. "res/resource", shared.path)
assert(shared.url == nil and shared.tex == nil and shared.errCode == nil, "nothing before a request")
assert(shared:getFileCachePath("http://x/a/my%20photo.png", "/cache") == "/cache/my photo.png")
local pieces = shared:split_str("/a//b/c/", "/")
assert(#pieces == 3 and pieces[1] == "a" and pieces[3] == "c")

local function readFile(path)
  local f = assert(io.open(path, "rb"))
  local text = f:read("a")
  f:close()
  return text
end

shared:sendHttpRequest(base .. "/files/one/icon.png", "task-1", function(result, tex, path, id)
  assert(result == "success" and tex == "down load ok" and id == "task-1")
  assert(path == writable .. "res/resource/icon.png", path)
  assert(readFile(path) == "bytes of one/icon.png")
  assert(shared.status == "success" and shared.tex == "down load ok" and shared.id == "task-1")
  assert(shared.url == base .. "/files/one/icon.png" and shared.requestType == "GET")
  print("download ok")
end)
assert(shared.status == "process", "running")

local own = HttpFileDownLoadUtil.new()
assert(own ~= shared and own.status == "wait")
own:setSaveFolder("avatars")
assert(own.path == writable .. "res/avatars")
local order = {}
own:onSuccess(function(tex, id)
  order[#order + 1] = "success " .. tex .. " " .. id
end):onError(function()
  error("no error expected")
end)
-- Any request type but POST is a GET.
own:sendHttpRequest(base .. "/files/two/face.png", 7, function(result)
  order[#order + 1] = result
  assert(order[1] == "success down load ok 7" and order[2] == "success", "onSuccess, then the general callback")
  assert(own.requestType == "GET")
  print("chained ok")
end, "PUT")

local failing = HttpFileDownLoadUtil.new()
failing:onError(function(readyState, status)
  assert(readyState == 4 and status == 404)
  assert(failing.status == "error" and failing.errCode == 4 and failing.msg == 404)
end)
failing:sendHttpRequest(base .. "/files/missing.png", 3, function(result, readyState, status, id)
  assert(result == "error" and readyState == 4 and status == 404 and id == nil, "no id on failure")
  print("not found ok")
end)

local poster = HttpFileDownLoadUtil.new()
poster:sendHttpRequest(base .. "/files/form.bin", 1, function(result, _, path)
  assert(result == "success" and readFile(path) == 'posted {"a":1}', readFile(path))
  assert(poster.requestType == "POST" and poster.postData.a == 1)
  print("post ok")
end, "POST", {a = 1})

-- Dropped while its slow answer is on the way: the request is cancelled with
-- its owner and no callback ever runs.
do
  local dropped = HttpFileDownLoadUtil.new()
  dropped:sendHttpRequest(base .. "/files/slow/late.bin", 9, function()
    error("a dropped instance must not report")
  end)
end
collectgarbage()
collectgarbage()

local scene = felt.Scene.create("DownloadTest")
felt.Director.getInstance():replaceScene(scene)
scene:scheduleOnce(function()
  local f = io.open(writable .. "res/resource/late.bin", "rb")
  assert(f == nil, "the cancelled download wrote nothing")
  print("dropped instance stayed silent")
end, 1.0)
