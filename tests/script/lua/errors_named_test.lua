-- A bad argument names the function the module called and points at the
-- module's line, for helpers written in Lua as for C ones; argument numbers
-- count as the call was written (self is not one) and a bad list item is
-- named by its position.
-- expect-output: errors named test passed

local here = debug.getinfo(1, "S").short_src
local node = felt.Node.create()
local cases = {
  {function() Helper.setDefault(nil, 1) end, "bad argument #1 to 'setDefault' (table expected, got nil)"},
  {function() Helper.setReadOnly(5) end, "bad argument #1 to 'setReadOnly' (table expected, got number)"},
  {function() Helper.sz_T2S("x") end, "bad argument #1 to 'sz_T2S' (table expected, got string)"},
  {function() Helper.loadCSV(nil) end, "bad argument #1 to 'loadCSV' (string expected, got nil)"},
  {function() Helper.writeTableFile("a", nil) end, "bad argument #2 to 'writeTableFile' (string expected, got nil)"},
  {function() Helper.createClipMenu({}) end, "bad argument #1 to 'createClipMenu' (userdata expected, got table)"},
  {function() math.angle2radian(nil) end, "bad argument #1 to 'angle2radian' (number expected, got nil)"},
  {function() math.radian2angle("x") end, "bad argument #1 to 'radian2angle' (number expected, got string)"},
  {function() string.lastString(nil, "a") end, "bad argument #1 to 'lastString' (string or number expected, got nil)"},
  {function() Helper.onOpenLayer({}) end, "bad argument #1 to 'onOpenLayer' (userdata or nil expected, got table)"},
  {function() Helper.onCloseLayer(nil, 5) end, "bad argument #2 to 'onCloseLayer' (userdata or nil expected, got number)"},
  {function() table.copy(5) end, "bad argument #1 to 'copy' (table expected, got number)"},
  {function() table.copy({}, 5) end, "bad argument #2 to 'copy' (table or nil expected, got number)"},
  {function() node:setPosition(nil) end, "bad argument #1 to 'setPosition' (number or table {x=, y=} expected, got nil)"},
  {function() node:setContentSize(nil) end, "bad argument #1 to 'setContentSize' (number or table {width=, height=} expected, got nil)"},
  {function() felt.MoveTo.create(1, nil) end, "bad argument #2 to 'create' (number expected, got nil)"},
  {function() felt.Sequence.create({felt.DelayTime.create(1), 5}) end, "(item 2)"},
  {function() local keep = felt.FileUtils.getSearchPaths() pcall(felt.FileUtils.setSearchPaths, keep) felt.FileUtils.setSearchPaths({"a", 5}) end, "(item 2 is a number)"},
  {function() felt.callStaticMethod("A", "b", {1, {}}) end, "bad argument #3 to 'callStaticMethod' (item 2: "},
}
for _, case in ipairs(cases) do
  local line = debug.getinfo(case[1], "S").linedefined
  local ok, message = pcall(case[1])
  assert(not ok, case[2])
  assert(message:sub(1, #(here .. ":" .. line .. ":")) == here .. ":" .. line .. ":", "at the module's line: " .. message)
  assert(message:find(case[2], 1, true), message)
end
print("errors named test passed")
