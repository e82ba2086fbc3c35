-- Files, saved settings and JSON for modules: writes stay inside the
-- writable directory, reads go through the search paths.
local F = felt.FileUtils
local root = F.getWritablePath()
assert(root:sub(-1) == "/")

assert(F.writeStringToFile("one", "notes/a.txt"), "a relative path lands in the writable directory")
assert(F.appendStringToFile(",two", root .. "notes/a.txt"), "an absolute path inside it too")
assert(F.getStringFromFile("notes/a.txt") == "one,two")
assert(F.isFileExist("notes/a.txt") and F.fullPathForFilename("notes/a.txt") == root .. "notes/a.txt")
assert(F.renameFile("notes/a.txt", "notes/b.txt") and not F.isFileExist("notes/a.txt"))
assert(F.writeStringToFileAtomic("three", "notes/b.txt") and F.getStringFromFile("notes/b.txt") == "three")
local list = F.listFiles("notes")
assert(#list == 1 and list[1] == "b.txt", table.concat(list, ","))
assert(F.createDirectory("cache/icons") and F.isDirectoryExist("cache/icons"))

-- Nothing outside it is written, renamed or removed.
local refused = {"../escape.txt", "notes/../../escape.txt", "/tmp/felt-lua-escape.txt", root .. "../escape.txt"}
for _, path in ipairs(refused) do
  assert(not F.writeStringToFile("x", path), "refused: " .. path)
  assert(not F.removeFile(path), "refused: " .. path)
end
assert(not F.renameFile("notes/b.txt", "/tmp/felt-lua-escape.txt"))
assert(not F.removeDirectory(root), "the writable directory itself stays")
assert(not F.removeDirectory("/tmp"))
assert(F.removeFile("notes/b.txt") and F.removeDirectory("notes") and not F.isDirectoryExist("notes"))
assert(F.getStringFromFile("no/such/file") == nil)

-- Shipped resources are found through the search paths.
assert(F.isFileExist("rcommon/newPopup/popupLittleNew.csb"))
local before = #F.getSearchPaths()
F.addSearchPath(root .. "extra/", true)
F.addSearchPath(root .. "extra/", true)
assert(#F.getSearchPaths() == before + 1 and F.getSearchPaths()[1] == root .. "extra/")

-- User defaults convert between kinds as stored settings are read.
local U = felt.UserDefault
U.setStringForKey("SAVE_Name", "Ravi")
U.setIntegerForKey("SAVE_Gold", 1200)
U.setBoolForKey("SAVE_Music", false)
U.setStringForKey("SAVE_Count", "42")
assert(U.getStringForKey("SAVE_Name") == "Ravi" and U.getStringForKey("SAVE_Gold") == "1200")
assert(U.getIntegerForKey("SAVE_Count") == 42 and U.getIntegerForKey("SAVE_Name", -1) == -1)
assert(U.getBoolForKey("SAVE_Music", true) == false and U.getBoolForKey("missing", true) == true)
U.deleteValueForKey("SAVE_Name")
assert(not U.hasKey("SAVE_Name") and U.getStringForKey("SAVE_Name", "none") == "none")
assert(U.flush())
assert(F.isFileExist("UserDefault.json"), "the store is on disk")

-- JSON both ways.
local J = felt.json
local text = J.encode({gold = 10, names = {"a", "b"}, ok = true})
local back = J.decode(text)
assert(back.gold == 10 and back.names[2] == "b" and back.ok == true, text)
assert(J.encode({}) == "{}" and J.encode({1, 2, 3}) == "[1,2,3]")
local bad, why = J.decode("{not json")
assert(bad == nil and type(why) == "string" and #why > 0)
local cycle = {}
cycle.self = cycle
assert(not pcall(J.encode, cycle), "a cycle is refused")
print("files test passed")
