-- A scene built from a layout file: a button found by name is a Button
-- handle, and its Lua click handler runs on a simulated touch.
local director = felt.Director.getInstance()
local touches = director:getTouchDispatcher()

local scene = felt.Scene.create("LayoutButtonScene")
local root, timeline = felt.LayoutReader.load("rcommon/newPopup/popupLittleNew.csb")
assert(root, "the layout loads")
root:setPosition(100, 100)
scene:addChild(root)
director:replaceScene(scene)
director:step(0)

local button = root:getChildByName("btn_middle")
assert(felt.Button.isTouchEnabled ~= nil and button.loadTextureNormal, "found by name as a Button")
assert(button == root:getChildByName("btn_middle"), "one handle per node")
local label = button:getChildByName("BMFont_word")
assert(label.setFntFile, "its child is a TextBMFont")

local clicks, phases = {}, {}
button:addTouchEventListener(function(sender, phase) phases[#phases + 1] = phase end)
button:addClickEventListener(function(sender) clicks[#clicks + 1] = sender end)

local size = button:getContentSize()
local at = button:convertToWorldSpace(size.width / 2, size.height / 2)
touches:touchBegan(at.x, at.y)
assert(button:isHighlighted(), "pressed while the finger is down")
touches:touchEnded(at.x, at.y)
assert(#clicks == 1 and clicks[1] == button, "one click, with the button as sender")
assert(phases[1] == felt.TouchEventType.BEGAN and phases[2] == felt.TouchEventType.ENDED)

-- A touch that leaves the button before it lifts is no click.
touches:touchBegan(at.x, at.y)
touches:touchMoved(at.x + 500, at.y + 500)
touches:touchEnded(at.x + 500, at.y + 500)
assert(#clicks == 1, "a drag off the button does not click")

-- A disabled button hears nothing; the close button beside it still works.
button:setEnabled(false)
touches:touchBegan(at.x, at.y)
touches:touchEnded(at.x, at.y)
assert(#clicks == 1)
local close = root:getChildByName("Button_close")
local closed = false
close:addClickEventListener(function() closed = true end)
local c = close:convertToWorldSpace(close:getContentSize().width / 2, close:getContentSize().height / 2)
touches:touchBegan(c.x, c.y)
touches:touchEnded(c.x, c.y)
assert(closed, "the close button clicks")

-- Wrong arguments are Lua errors, never crashes.
assert(not pcall(button.setEnabled), "a call without self is refused")
assert(not pcall(felt.Button.loadTextureNormal, root, "x.png"), "a Node is no Button")
print("layout button test passed")
