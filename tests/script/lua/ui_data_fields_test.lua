-- The data fields of the UI kit's and the sound service's objects read from
-- Lua, always current: Keyboard, soundEngine, PMDMsg, and the popup's node
-- event handler.
-- expect-output: ui data fields test passed

local director = felt.Director.getInstance()
local scene = felt.Scene.create("CCMainScene")
director:replaceScene(scene)
director:step(0)

-- Keyboard
local heard = {}
local function owner(digits, closing) heard[#heard + 1] = closing and (digits .. "!") or digits end
local keyboard = Keyboard.create(4, owner, "1234")
assert(keyboard.numberStr == "1234" and keyboard.limitedLenth == 4 and keyboard.callback == owner)
keyboard:clearFullStr()
assert(keyboard.numberStr == "", "a complete entry starts anew")
local open = gt.showKeyboard(nil, owner)
assert(open.limitedLenth == nil and open.numberStr == "" and open.callback == owner)
assert(scene:getChildByName("Keyboard").numberStr == "", "found again by name, fields and all")
open:removeSelf()
assert(heard[#heard] == "!")

-- soundEngine
local sound = gt.soundEngine
sound:setSoundEffectVolume(40)
sound:setMusicVolume(70)
assert(sound.soundEffectVolume == 40 and math.type(sound.soundEffectVolume) == "integer" and sound.musicVolume == 70)
sound:stopMusic()
assert(sound.musicAudioID == nil, "no track playing")
assert(Sound.create().musicVolume == 70, "one service, one handle")

-- PMDMsg, also through a class that extends it
local root = felt.Node.create()
local Marquee = class("Marquee", PMDMsg)
function Marquee:label() return "marquee" end
for _, make in ipairs({function() return PMDMsg.create(root) end, function() return Marquee.create(root) end}) do
  local marquee = make()
  assert(marquee.rootNode == root and marquee.showNextMsg == false and marquee.isFirst == true)
  assert(marquee.isDone == false and #marquee.msgTextCache == 0 and marquee.callback == nil)
  marquee:pushMsg("hello", 2)
  marquee:pushMsg("again", -1)
  assert(table.concat(marquee.msgTextCache, ",") == "hello,again")
  assert(marquee.msgTextTimes[1] == 2 and math.type(marquee.msgTextTimes[1]) == "integer" and marquee.msgTextTimes[2] == -1)
  local function done() end
  marquee:showMsg(done)
  assert(marquee.showNextMsg == true and marquee.callback == done)
end
assert(Marquee.create(root):label() == "marquee", "the Lua class's methods still reach the object")

-- CommonPopup.onNodeEvent
local before = CommonPopup.retainCount
local popup = CommonPopup.create(nil, "text")
assert(CommonPopup.retainCount == before + 1)
popup:onNodeEvent("enter")
assert(CommonPopup.retainCount == before + 1)
popup:onNodeEvent("exit")
popup:onNodeEvent("exit")
assert(CommonPopup.retainCount == before, "exit lowers the count once")
popup:removeFromParent()
assert(CommonPopup.retainCount == before)

print("ui data fields test passed")
