-- expect-exit: 1
-- expect-output: TableView: the cell handler returned no TableViewCell
-- expect-output: boom from a timer
-- expect-output: boom from a click
-- Errors in Lua callbacks reach the error trap (the run exits 1) and the
-- program goes on: the next timer fires, the table keeps its good rows.
local director = felt.Director.getInstance()
local touches = director:getTouchDispatcher()
local scene = felt.Scene.create("ErrorScene")
director:replaceScene(scene)
director:step(0)

local table = felt.TableView.create({width = 300, height = 200})
table:setNumberOfCellsHandler(function() return 2 end)
table:setCellSizeHandler(function() return 40 end)
table:setCellAtIndexHandler(function(t, idx)
  if idx == 1 then return "not a cell" end
  return felt.TableViewCell.create()
end)
scene:addChild(table)
table:reloadData()
assert(table:cellAtIndex(0) and not table:cellAtIndex(1), "the good row is shown")

local scheduler = director:getScheduler()
local later = false
scheduler:scheduleOnce(function() error("boom from a timer") end, 0)
scheduler:scheduleOnce(function() later = true end, 0)
director:step(1 / 60)
assert(later, "the next timer still fired")

local button = felt.Button.create("rcommon/newPopup/ui_button_yes.png")
button:setPosition(700, 500)
scene:addChild(button)
local clicks = 0
button:addClickEventListener(function()
  clicks = clicks + 1
  error("boom from a click")
end)
for _ = 1, 2 do
  touches:touchBegan(700, 500)
  touches:touchEnded(700, 500)
end
assert(clicks == 2, "a failing handler keeps working")
print("errors test reached its end")
