-- Edit box events reach Lua: a tap starts editing, typing changes the text
-- within the box's limits, the return key ends it; a handler may remove
-- its own box.
local director = felt.Director.getInstance()
local touches = director:getTouchDispatcher()
local scene = felt.Scene.create("EditScene")
director:replaceScene(scene)
director:step(0)

local box = felt.EditBox.create({width = 300, height = 60})
box:setPosition(400, 300)
box:setPlaceHolder("Phone number")
box:setInputMode(felt.EditBox.InputMode.PHONE_NUMBER)
box:setMaxLength(10)
scene:addChild(box)

local events = {}
box:registerScriptEditBoxHandler(function(event, sender)
  assert(sender == box)
  events[#events + 1] = event .. ":" .. sender:getText()
end)

touches:touchBegan(400, 300)
touches:touchEnded(400, 300)
assert(box:isEditing(), "a tap starts editing")
box:insertText("98x76")
box:insertText("543210999")
box:deleteBackward()
box:pressReturn()
assert(box:getText() == "987654321", "digits only, at most ten: " .. box:getText())
local want = {"began:", "changed:9876", "changed:9876543210", "changed:987654321", "ended:987654321",
              "return:987654321"}
assert(#events == #want, "events: " .. table.concat(events, " "))
for i, e in ipairs(want) do assert(events[i] == e, e .. " ~= " .. events[i]) end

-- A tap elsewhere ends editing too; a handler that removes its box is safe.
box:registerScriptEditBoxHandler(function(event, sender)
  if event == "ended" then sender:removeFromParent() end
  events[#events + 1] = event
end)
box:openKeyboard()
touches:touchBegan(50, 50)
touches:touchEnded(50, 50)
assert(box:isDestroyed(), "the handler removed its box")
assert(events[#events] == "ended", "nothing after the box was destroyed: " .. events[#events])
assert(not pcall(felt.EditBox.setInputMode, felt.EditBox.create({width = 1, height = 1}), 99))
print("edit box test passed")
