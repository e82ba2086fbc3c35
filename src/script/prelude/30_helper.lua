-- Helper: table and file helpers of the scenes, used on the class itself.
-- Files are read and written through felt.FileUtils (writes stay inside the
-- writable directory).
local host = ...
local FileUtils = felt.FileUtils
local expect = host.expect

Helper = Helper or {}

-- Every missing key reads as `default`. Replaces the table's metatable.
function Helper.setDefault(t, default)
  expect(t, "table", 1, "setDefault")
  return setmetatable(t, {__index = function() return default end})
end

-- Adding a key the table does not hold fails; present keys stay writable.
-- Replaces the table's metatable.
function Helper.setReadOnly(t)
  expect(t, "table", 1, "setReadOnly")
  return setmetatable(t, {__newindex = function() error("attempt to update a read-only table!", 2) end})
end

local function splitRuns(text, separators)
  local pieces = {}
  for piece in text:gmatch("[^" .. separators .. "]+") do
    pieces[#pieces + 1] = piece
  end
  return pieces
end

-- Line 1 names the columns, line 2 is a comment, every further line is a
-- record of texts. Runs of commas count as one separator; an absent or
-- empty file gives an empty list.
function Helper.loadCSV(path)
  expect(path, "string", 1, "loadCSV")
  local text = FileUtils.getStringFromFile(path) or ""
  local lines = splitRuns(text, "\r\n")
  local records = {}
  if #lines == 0 then return records end
  local titles = splitRuns(lines[1], ",")
  for i = 3, #lines do
    local fields = splitRuns(lines[i], ",")
    local record = {}
    for j, title in ipairs(titles) do
      record[title] = fields[j]
    end
    records[#records + 1] = record
  end
  return records
end

local function numberText(n)
  if math.type(n) == "integer" then return tostring(n) end
  return string.format("%.14g", n)
end

-- The client's nested-table text: {[1] = 1,["name"] = "ab",}. A table that
-- contains itself cannot be written and raises an error.
function Helper.sz_T2S(t)
  expect(t, "table", 1, "sz_T2S")
  local open = {}
  local function write(tbl, out)
    if open[tbl] then error("sz_T2S: the table contains itself", 0) end
    open[tbl] = true
    out[#out + 1] = "{"
    for key, value in pairs(tbl) do
      local keyType = type(key)
      if keyType == "number" or keyType == "string" then
        if keyType == "number" then
          out[#out + 1] = "[" .. numberText(key) .. "] = "
        else
          out[#out + 1] = '["' .. key .. '"] = '
        end
        local valueType = type(value)
        if valueType == "number" then
          out[#out + 1] = numberText(value)
        elseif valueType == "string" then
          out[#out + 1] = '"' .. value .. '"'
        elseif valueType == "table" then
          write(value, out)
        else
          out[#out + 1] = "nil"
        end
        out[#out + 1] = ","
      end
    end
    out[#out + 1] = "}"
    open[tbl] = nil
  end
  local out = {}
  write(t, out)
  return table.concat(out)
end

-- The pieces between plain-text occurrences of the delimiter, empty pieces
-- included; false for an empty delimiter.
function Helper.splitTableString(text, delimiter)
  expect(text, "string", 1, "splitTableString")
  if delimiter == nil or delimiter == "" then return false end
  local pieces = {}
  local start = 1
  while true do
    local at, stop = string.find(text, delimiter, start, true)
    if not at then
      pieces[#pieces + 1] = text:sub(start)
      return pieces
    end
    pieces[#pieces + 1] = text:sub(start, at - 1)
    start = stop + 1
  end
end

-- Appends the text and a final line feed; false (and a log line) when the
-- file cannot be written.
function Helper.writeTableFile(text, path)
  expect(text, "string", 1, "writeTableFile")
  expect(path, "string", 2, "writeTableFile")
  local out = {}
  for _, piece in ipairs(Helper.splitTableString(text, "\n")) do
    out[#out + 1] = piece .. "\n"
  end
  local ok = FileUtils.appendStringToFile(table.concat(out), path)
  if not ok then gt.log("writeTableFile: cannot write", path) end
  return ok
end

function Helper.saveTableToFile(t, path)
  if type(t) ~= "table" or type(path) ~= "string" then return end
  return Helper.writeTableFile(Helper.sz_T2S(t), path)
end

-- A clipping node whose stencil is the menu's rectangle; the menu is not added.
function Helper.createClipMenu(menu)
  expect(menu, "userdata", 1, "createClipMenu")
  local x, y = menu:getPosition()
  local size = menu:getContentSize()
  local stencil = felt.LayerColor.create({r = 255, g = 255, b = 255, a = 255}, size.width, size.height)
  stencil:setPosition(x, y)
  return felt.ClippingNode.create(stencil)
end

function Helper.onOpenLayer(panel, shadow, root)
  expect(panel, "userdata|nil", 1, "onOpenLayer")
  expect(shadow, "userdata|nil", 2, "onOpenLayer")
  expect(root, "userdata|nil", 3, "onOpenLayer")
  if panel then
    panel:setScale(0.75)
    panel:runAction(felt.EaseBackOut.create(felt.ScaleTo.create(0.3, 1.0)))
  end
  if shadow then
    shadow:setOpacity(100)
    shadow:runAction(felt.FadeTo.create(0.3, 255))
  end
end

function Helper.onCloseLayer(panel, shadow, root)
  expect(panel, "userdata|nil", 1, "onCloseLayer")
  expect(shadow, "userdata|nil", 2, "onCloseLayer")
  expect(root, "userdata|nil", 3, "onCloseLayer")
  if panel and root then
    panel:setScale(1.0)
    panel:runAction(felt.Sequence.create(felt.EaseBackIn.create(felt.ScaleTo.create(0.3, 0.5)),
      felt.CallFunc.create(function()
        if not root:isDestroyed() then root:removeFromParent() end
      end)))
  end
  if shadow then
    shadow:setOpacity(255)
    shadow:runAction(felt.FadeTo.create(0.3, 50))
  end
end

local described = {
  {"setDefault", "(t: table, default: any): table", "Every missing key reads as the default value."},
  {"setReadOnly", "(t: table): table", "Adding a new key fails with \"attempt to update a read-only table!\"."},
  {"loadCSV", "(path: string): table[]", "Records of a comma-separated file (titles on line 1, line 2 skipped)."},
  {"sz_T2S", "(t: table): string", "The table in the client's nested-table text."},
  {"splitTableString", "(text: string, delimiter: string): string[]|false", "Pieces between plain occurrences."},
  {"writeTableFile", "(text: string, path: string): boolean", "Appends the text and a line feed to the file."},
  {"saveTableToFile", "(t: table, path: string): boolean?", "Appends the table's nested-table text to the file."},
  {"createClipMenu", "(menu: Node): ClippingNode", "A clipping node whose stencil is the menu's rectangle."},
  {"onOpenLayer", "(panel?: Node, shadow?: Node, root?: Node)", "Scales the panel in from 0.75 and fades the shadow in."},
  {"onCloseLayer", "(panel?: Node, shadow?: Node, root?: Node)", "Scales the panel out, then removes the root."},
}
for _, entry in ipairs(described) do
  host.describe("Helper", entry[1], "function", entry[2], entry[3])
end
