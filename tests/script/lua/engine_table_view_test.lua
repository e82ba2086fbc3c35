-- A table view asks its Lua delegate for the row count, sizes and cells,
-- reuses the rows that scroll away, and reports taps on rows.
local director = felt.Director.getInstance()
local touches = director:getTouchDispatcher()
local scene = felt.Scene.create("TableScene")
director:replaceScene(scene)
director:step(0)

local rows = {}
for i = 1, 30 do rows[i] = "room " .. i end
local made, asked, tapped = 0, {}, {}

local table = felt.TableView.create({width = 300, height = 200})
table:setPosition(100, 100)
table:setNumberOfCellsHandler(function(t)
  assert(t == table)
  return #rows
end)
table:setCellSizeHandler(function(t, idx)
  if idx == 0 then return {width = 300, height = 60} end
  return 40
end)
table:setCellAtIndexHandler(function(t, idx)
  asked[#asked + 1] = idx
  local cell = t:dequeueCell()
  if not cell then
    made = made + 1
    cell = felt.TableViewCell.create()
    local label = felt.Label.create("", 20)
    label:setName("title")
    cell:addChild(label)
    cell.mine = made  -- Lua fields stay with the cell's handle
  end
  cell:getChildByName("title"):setString(rows[idx + 1])
  return cell
end)
table:setCellTouchedHandler(function(t, cell) tapped[#tapped + 1] = cell:getIdx() end)
scene:addChild(table)
table:reloadData()

assert(table:numberOfCells() == 30)
-- 60 + 40 * 4 = 220 > 200: rows 0..4 are in view.
assert(made == 5, "five rows made, got " .. made)
assert(asked[1] == 0 and asked[5] == 4)
local first = table:cellAtIndex(0)
assert(first:getChildByName("title"):getString() == "room 1")
assert(first.mine ~= nil, "the cell keeps its Lua fields")
assert(table:cellAtIndex(5) == nil, "row 5 is out of view")

-- Row 1 sits below the 60-point first row: world y 100 + 200 - 60 - 20.
touches:touchBegan(150, 220)
touches:touchEnded(150, 220)
assert(#tapped == 1 and tapped[1] == 1, "the tap reached row 1")

table:jumpToBottom()
assert(table:cellAtIndex(29):getChildByName("title"):getString() == "room 30")
assert(made <= 7, "scrolled rows were reused, made " .. made)

print("table view test passed")
