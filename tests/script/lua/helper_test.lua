-- table.copy, table.deepcopy, Helper and the library additions, with their
-- table and file edge cases.
-- expect-output: !!! try copy nil table
-- seconds: 1.2
-- expect-output: helper test passed

-- copy
local target = {keep = 1}
assert(table.copy({a = 1}, target) == target and target.a == 1 and target.keep == 1)
assert(table.copy(nil) == nil)

-- deepcopy: cycles and sharing kept, NON_DEEP_COPY and the class shared
local cyclic = {}
cyclic.me = cyclic
local copy = table.deepcopy(cyclic)
assert(copy ~= cyclic and copy.me == copy, "a table that contains itself copies into one that contains the copy")
local shared = {}
local pair = table.deepcopy({a = shared, b = shared})
assert(pair.a == pair.b and pair.a ~= shared)
local Class = {NON_DEEP_COPY = false}
Class.__index = Class
local object = setmetatable({class = Class, value = {1}}, Class)
local objectCopy = table.deepcopy(object)
assert(objectCopy.class == Class and getmetatable(objectCopy) == Class and objectCopy.value ~= object.value)
local keepMe = {NON_DEEP_COPY = true}
assert(table.deepcopy({k = keepMe}).k == keepMe)
local Marked = {NON_DEEP_COPY = true}
Marked.__index = Marked
local markedObject = setmetatable({}, Marked)
assert(table.deepcopy(markedObject) == markedObject, "marked through the class link")
assert(table.deepcopy(5) == 5)

-- setDefault and setReadOnly
local defaults = Helper.setDefault({a = 1}, 0)
assert(defaults.a == 1 and defaults.missing == 0)
local readOnly = Helper.setReadOnly({a = 1})
readOnly.a = 2
assert(readOnly.a == 2)
local ok, message = pcall(function() readOnly.b = 1 end)
assert(not ok and message:find("attempt to update a read-only table!", 1, true), message)

-- sz_T2S
assert(Helper.sz_T2S({}) == "{}")
assert(Helper.sz_T2S({1.5}) == "{[1] = 1.5,}")
assert(Helper.sz_T2S({[2] = 3.0}) == "{[2] = 3,}", Helper.sz_T2S({[2] = 3.0}))
local mixed = Helper.sz_T2S({flag = true, [true] = 1, name = 'a"b'})
assert(mixed == '{["flag"] = nil,["name"] = "a"b",}' or mixed == '{["name"] = "a"b",["flag"] = nil,}', mixed)
local selfish = {}
selfish.me = selfish
assert(not pcall(Helper.sz_T2S, selfish), "a cyclic table is refused, not overflowed")

-- splitTableString
local pieces = Helper.splitTableString("a,,b", ",")
assert(#pieces == 3 and pieces[2] == "" and pieces[3] == "b")
assert(#Helper.splitTableString("a.b", ".") == 2, "the delimiter is plain text")
assert(Helper.splitTableString("abc", "") == false)

-- loadCSV
local FileUtils = felt.FileUtils
assert(FileUtils.writeStringToFile("id,name,score\r\n# comment\r\n\r\n1,,9\n2,bob,7\n", "table.csv"))
local rows = Helper.loadCSV("table.csv")
assert(#rows == 2, #rows)
assert(rows[1].id == "1" and rows[1].name == "9" and rows[1].score == nil, "an empty field shifts the rest left")
assert(rows[2].name == "bob" and rows[2].score == "7")
assert(#Helper.loadCSV("absent.csv") == 0)

-- writeTableFile and saveTableToFile append
assert(Helper.writeTableFile("one\ntwo", "out.txt"))
assert(Helper.writeTableFile("three\n", "out.txt"))
assert(FileUtils.getStringFromFile("out.txt") == "one\ntwo\nthree\n\n")
Helper.saveTableToFile({7}, "saved.txt")
Helper.saveTableToFile({7}, "saved.txt")
assert(FileUtils.getStringFromFile("saved.txt") == "{[1] = 7,}\n{[1] = 7,}\n")
assert(Helper.saveTableToFile("not a table", "saved.txt") == nil)
assert(Helper.writeTableFile("x", "../outside.txt") == false, "writes stay in the writable directory")

-- createClipMenu, onOpenLayer, onCloseLayer
local menu = felt.Node.create()
menu:setPosition(10, 20)
menu:setContentSize(100, 50)
local clip = Helper.createClipMenu(menu)
assert(clip:getChildrenCount() == 0 and menu:getParent() == nil)

local scene = felt.Scene.create("HelperScene")
felt.Director.getInstance():replaceScene(scene)
local root = felt.Node.create()
local panel = felt.Node.create()
local shadow = felt.LayerColor.create({r = 0, g = 0, b = 0, a = 255})
root:addChild(panel)
root:addChild(shadow)
scene:addChild(root)
Helper.onOpenLayer(panel, shadow, root)
assert(panel:getScale() == 0.75 and shadow:getOpacity() == 100)

-- the library additions
assert(string.lastString("abcabc", "bc") == 5)
assert(string.lastString("aaa", "aa") == 2, "overlapping matches count")
assert(string.lastString("abc", "x") == nil)
assert(math.abs(math.radian2angle(1) - 57.29577951) < 1e-9)
assert(math.abs(math.angle2radian(180) - 3.14159265336) < 1e-9)

scene:scheduleOnce(function()
  assert(panel:getScale() == 1, "the panel opened")
  Helper.onCloseLayer(panel, shadow, root)
  scene:scheduleOnce(function()
    assert(root:isDestroyed(), "the root went after the close")
    print("helper test passed")
  end, 0.5)
end, 0.5)
