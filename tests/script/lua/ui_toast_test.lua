-- Toasts and the loading overlay by z-order: a newer toast draws above an
-- older one, the overlay above every toast and above popups; the overlay is
-- never stacked and goes with removeLoadingTips.
-- expect-output: ui toast test passed

local director = felt.Director.getInstance()
local scene = felt.Scene.create("CCMainScene")
director:replaceScene(scene)
director:step(0)

local function toasts()
  local found = {}
  for _, child in ipairs(scene:getChildren()) do
    if child:getName() == "Message" then found[#found + 1] = child end
  end
  return found
end

local function textZ(toast)
  return toast:getChildByName("labContent"):getGlobalZOrder()
end

gt.Messageage("")
assert(#toasts() == 0, "an empty text shows nothing")
gt.Messageage("Network is slow")
gt.Messageage("Network is slow")
assert(#toasts() == 1, "the same text is not shown twice at once")
gt.Messageage("Reconnecting")
local shown = toasts()
assert(#shown == 2, "a different text goes on top")
assert(textZ(shown[2]) > textZ(shown[1]), "the newer toast draws above the older")

CommonPopup.create(nil, "A popup under the overlay")
gt.showLoadingTips("waiting")
gt.showLoadingTips("waiting again")
local overlays = 0
for _, child in ipairs(scene:getChildren()) do
  if child:getName() == "CCLoadingTipsView" then overlays = overlays + 1 end
end
assert(overlays == 1, "the overlay is not stacked")
local overlay = scene:getChildByName("CCLoadingTipsView")
assert(overlay:getLocalZOrder() == gt.CommonZOrder.LOADING_TIPS)
assert(overlay:getLocalZOrder() > scene:getChildByName("CommonPopup"):getLocalZOrder(), "above popups")
assert(overlay:getGlobalZOrder() == 100001)
for _, toast in ipairs(toasts()) do
  assert(overlay:getGlobalZOrder() > textZ(toast), "the overlay draws above every toast")
end
gt.removeLoadingTips()
assert(scene:getChildByName("CCLoadingTipsView") == nil, "removed")
gt.removeLoadingTips()

local view = CCLoadingTipsView:create("tips")
assert(view:getParent() == scene and view:getName() == "CCLoadingTipsView")
view:remove()
assert(view:isDestroyed())

for _, row in ipairs({
  {"abcdef", 4, "abcd..."},
  {"abcd", 4, "abcd"},
  {"\228\189\160\229\165\189", 4, "\228\189\160..."},
}) do
  local cut = gt.stringHandle(row[1], row[2])
  assert(cut == row[3], string.format("stringHandle(%q, %d) gave %q", row[1], row[2], cut))
end
print("ui toast test passed")
