-- The debug functions modules keep, and those the sandbox removes.
local R = require("support.reference")

local trace = debug.traceback("message")
print(trace:match("^[^\n]*"), trace:match("\n([^\n]*)"), select(2, trace:gsub("debug_test.lua:%d+", "")) > 0)
print(R.firstLine(debug.traceback(42)), (debug.traceback(nil):match("^[^\n]*")), debug.traceback({}) ~= nil, type(debug.traceback()))
local co = coroutine.create(function() coroutine.yield() end)
coroutine.resume(co)
print((debug.traceback(co, "in coroutine"):match("^[^\n]*")))

local function sample(a, b, ...) return debug.getinfo(1, "nSlu") end
local info = sample(1, 2)
print(info.short_src, info.source, info.what, info.currentline, info.linedefined, info.lastlinedefined)
print(info.nparams, info.isvararg, info.nups, info.name, info.namewhat)
local main = debug.getinfo(1, "S")
print(main.what, main.short_src)
local cinfo = debug.getinfo(print)
print(cinfo.what, cinfo.short_src, cinfo.currentline, cinfo.source)
print(debug.getinfo(sample, "L").activelines ~= nil, debug.getinfo(1, "f").func ~= nil, debug.getinfo(100))
R.try("bad option", debug.getinfo, 1, ">")
print(require("debug") == debug)

local removed = {"getupvalue", "setupvalue", "upvalueid", "upvaluejoin", "getlocal", "setlocal",
                 "getregistry", "sethook", "gethook", "getmetatable", "setmetatable", "getuservalue",
                 "setuservalue", "debug", "setcstacklimit"}
for _, name in ipairs(removed) do
  R.removed("debug." .. name, function() return type(debug[name]) == "function" end,
            function() return debug[name] == nil end)
end
for _, name in ipairs({"loadlib", "cpath"}) do
  R.removed("package." .. name, function() return package[name] ~= nil and package[name] ~= "" end,
            function() return package[name] == nil or package[name] == "" end)
end
R.removed("io.popen", function() return type(io.popen) == "function" end, function() return io.popen == nil end)
R.removed("os.execute", function() return type(os.execute) == "function" end, function() return os.execute == nil end)
R.removed("os.exit", function() return type(os.exit) == "function" end, function() return os.exit == nil end)
