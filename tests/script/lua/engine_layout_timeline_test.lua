-- A layout's timeline played from Lua: keyed opacity over twelve frames, a
-- frame event and the last-frame call reach Lua; a Lua class extends an
-- engine widget and keeps its class when found again by name.
local director = felt.Director.getInstance()
local scene = felt.Scene.create("TimelineScene")
director:replaceScene(scene)
director:step(0)

local root, timeline = felt.LayoutReader.load("rcommon/newPopup/popupLittleNew.csb")
assert(root and timeline, "the file has a timeline")
assert(timeline:IsAnimationInfoExists("show") and not timeline:IsAnimationInfoExists("hide"))
scene:addChild(root)
root:runAction(timeline)
local events, last = {}, 0
timeline:setFrameEventCallFunc(function(name, frame) events[#events + 1] = name .. "@" .. frame end)
timeline:setLastFrameCallFunc(function() last = last + 1 end)
assert(timeline:play("show", false))
local bg = root:getChildByName("Image_bg")
assert(bg:getOpacity() == 0, "frame 0 shows no background")
for _ = 1, 6 do director:step(1 / 60) end
local half = bg:getOpacity()
assert(half > 100 and half < 160, "half faded in at frame 6: " .. half)
for _ = 1, 8 do director:step(1 / 60) end
assert(bg:getOpacity() == 255 and events[1] == "shown@12" and last == 1, table.concat(events, ","))
assert(not timeline:isPlaying(), "a one-off play stops at its end")
assert(not timeline:play("missing", true))

-- A Lua class over an engine widget.
local RoomButton = class("RoomButton", felt.Button)
function RoomButton:ctor(room)
  self.room = room
  self:setName("room_" .. room)
  self:setTitleText("Room " .. room)
end
function RoomButton:describe() return self:getTitleText() .. " (" .. self.room .. ")" end
local b = RoomButton.create("rcommon/newPopup/ui_button_yes.png")
b.room = 7
root:addChild(b)
local found = root:getChildByName(b:getName())
assert(found == b and found:describe():find("Room"), "found again with its Lua class and fields")

-- Skeleton animations report their end to Lua.
local skel = felt.SkeletonAnimation.createWithJsonFile("ranimation/loading/loading.json",
                                                       "ranimation/loading/loading.atlas")
assert(skel and skel:setAnimation(0, "loading", false))
local done = {}
skel:setCompleteListener(function(track, name, loops) done[#done + 1] = name .. ":" .. loops end)
scene:addChild(skel)
local seconds = skel:getAnimationDuration("loading")
for _ = 1, math.ceil(seconds * 60) + 2 do director:step(1 / 60) end
assert(done[1] == "loading:1" and #done == 1 and not skel:isPlaying(), table.concat(done, ","))
assert(felt.SkeletonAnimation.createWithJsonFile("missing.json", "missing.atlas") == nil)
print("layout timeline test passed")
