-- Module loading: writable shadows shipped, one module under two spellings,
-- bytecode refused everywhere, no way out of the search paths, reloadModule.
-- expect-output: loading test passed

local FileUtils = felt.FileUtils

-- The sandbox: no C modules, no processes, no exit.
assert(package.loadlib == nil and package.cpath == "", "no C modules")
assert(io.popen == nil and os.execute == nil and os.exit == nil, "no processes and no exit")

-- A module in the writable directory wins over the shipped one.
assert(require("modules.loading.shadowed") == "shipped")
package.loaded["modules.loading.shadowed"] = nil
assert(FileUtils.writeStringToFile('return "updated"', "modules/loading/shadowed.lua"))
assert(require("modules.loading.shadowed") == "updated", "the writable directory comes first")

-- "a.b" and "a/b" are one module, loaded once.
local dotted = require("modules.loading.counted")
local slashed = require("modules/loading/counted")
assert(dotted == slashed and loadCount == 1, "one module under two spellings")

-- reloadModule runs the new code; a failed reload keeps the old module.
assert(FileUtils.writeStringToFile('return {count = 42}', "modules/loading/counted.lua"))
assert(reloadModule("modules/loading/counted").count == 42)
assert(require("modules.loading.counted").count == 42)
assert(FileUtils.writeStringToFile('return {', "modules/loading/counted.lua"))
local ok, message = pcall(reloadModule, "modules.loading.counted")
assert(not ok and message:find("error loading module"), message)
assert(require("modules.loading.counted").count == 42, "the old module stays after a failed reload")

-- Bytecode is refused by load, by require, by loadfile and by dofile.
local bytecode = string.dump(function() return 1 end)
local fn, why = load(bytecode)
assert(fn == nil and why:find("binary chunks are refused"), why)
local fn2, why2 = load(bytecode, "x", "b")
assert(fn2 == nil, "mode b does not reopen the door")
assert(FileUtils.writeStringToFile(bytecode, "compiled.lua"))
local okRequire, requireWhy = pcall(require, "compiled")
assert(not okRequire and requireWhy:find("is a binary chunk: only Lua source loads"), requireWhy)
local path = FileUtils.getWritablePath() .. "compiled.lua"
local fn3, why3 = loadfile(path)
assert(fn3 == nil and why3:find("binary chunk"), why3)
local okDo, whyDo = pcall(dofile, path)
assert(not okDo and whyDo:find("binary chunk"), whyDo)

-- Names that climb out of the search paths or are absolute are refused.
for _, name in ipairs({"../outside", "modules/../../etc", "/etc/passwd", "a..b", "c:\\x", ""}) do
  local okName, nameWhy = pcall(require, name)
  assert(not okName and nameWhy:find("is refused"), name .. ": " .. tostring(nameWhy))
end

-- A missing module says where it looked.
local okMissing, missingWhy = pcall(require, "no.such.module")
assert(not okMissing and missingWhy:find("no file 'no/such/module.lua' on the search paths", 1, true), missingWhy)

print("loading test passed")
