-- expect-output: addImageAsync: loaded login/login_img_bg.png
-- expect-output: addImageAsync: missing gives nil
-- The texture, sprite-frame and program caches from Lua, and the drawing
-- nodes built on them.
local T, S, P = felt.TextureCache, felt.SpriteFrameCache, felt.ProgramCache

local tex = T.addImage("rcommon/rkeyboard/key_1.png")
assert(tex and tex:width() > 0 and tex:height() > 0)
assert(T.getTextureForKey("rcommon/rkeyboard/key_1.png") == tex, "cached by name, one handle")
assert(T.addImage("no/such.png") == nil)
local count = T.size()
T.removeTextureForKey("rcommon/rkeyboard/key_1.png")
assert(T.size() == count - 1 and tex:width() > 0, "a texture in use stays alive")

assert(S.addSpriteFramesWithFile("images/ui/icon/icon_mask.plist"))
assert(not S.addSpriteFramesWithFile("images/ui/icon/missing.plist"))
local frame = S.getSpriteFrame("circle_icon_mask.png")
assert(frame and frame:getName() == "circle_icon_mask.png" and frame:getRect().width > 0)
local sprite = felt.Sprite.createWithSpriteFrameName("circle_icon_mask.png")
assert(sprite and sprite:getSpriteFrame() == frame)
assert(felt.Sprite.createWithSpriteFrameName("nothing.png") == nil)
assert(sprite:setSpriteFrame("rect_icon_mask.png") and not sprite:setSpriteFrame("nothing.png"))

local part = felt.SpriteFrame.create(tex, {x = 0, y = 0, width = 4, height = 4}, "corner")
S.addSpriteFrame(part, "corner")
assert(S.getSpriteFrame("corner") == part and felt.Sprite.createWithSpriteFrame(part):getContentSize().width == 4)
assert(not pcall(felt.SpriteFrame.create, tex, {x = 0, y = 0, width = 1e9, height = 4}), "outside the texture")
assert(not pcall(felt.SpriteFrame.create, tex, {x = 0 / 0, y = 0, width = 4, height = 4}), "NaN refused")

local program = felt.GLProgram.create("gray", "void main(){}", "void main(){}")
P.addGLProgram(program, "gray")
assert(P.getGLProgram("gray") == program and P.getGLProgram("none") == nil)
local state = felt.GLProgramState.create(program)
state:setUniformFloat("u_amount", 0.5)
state:setUniformVec2("u_dir", {x = 1, y = 0})
sprite:setGLProgramState(state)
assert(sprite:getGLProgramState() == state and state:getUniform("u_dir")[1] == 1)
assert(state:getUniform("u_none") == nil)
assert(felt.GLProgram.createWithFilenames("x", "shader/none.vsh", "shader/none.fsh") == nil)

sprite:setBlendFunc(felt.BlendFactor.ZERO, felt.BlendFactor.SRC_ALPHA)
local src, dst = sprite:getBlendFunc()
assert(src == felt.BlendFactor.ZERO and dst == felt.BlendFactor.SRC_ALPHA)
assert(not pcall(sprite.setBlendFunc, sprite, 9, 0))

-- A render texture draws nodes off screen and saves only into the writable directory.
local rt = felt.RenderTexture.create(32, 32)
rt:clear({r = 255, g = 0, b = 0, a = 255})
rt:drawNode(felt.LayerColor.create({r = 0, g = 0, b = 255, a = 255}, 16, 16))
assert(rt:getTexture():width() == 32 and rt:getSprite())
assert(rt:saveToFile("shots/rt.png") and felt.FileUtils.isFileExist("shots/rt.png"))
assert(not rt:saveToFile("/tmp/felt-rt-escape.png") and not rt:saveToFile("../rt.png"))
assert(felt.RenderTexture.create(0, 10) == nil)

-- The other drawing nodes.
local s9 = felt.Scale9Sprite.create("rcommon/rkeyboard/key_1.png", {x = 4, y = 4, width = 8, height = 8})
s9:setPreferredSize({width = 200, height = 50})
assert(s9:getContentSize().width == 200 and s9:getOriginalSize().width == tex:width())
local clip = felt.ClippingNode.create(felt.Sprite.create("rcommon/rkeyboard/key_1.png"))
clip:setAlphaThreshold(0)
clip:setInverted(true)
assert(clip:getStencil() and clip:isInverted() and clip:getAlphaThreshold() == 0)
local label = felt.Label.create("Teen Patti", 24)
label:enableOutline({r = 0, g = 0, b = 0, a = 255}, 2)
label:setDimensions(60, 0)
assert(label:isOutlineEnabled() and label:getStringNumLines() >= 2, "wraps at 60 points")
local bm = felt.TextBMFont.create("123", "rcommon/rfont/common_btx_write.fnt")
assert(bm:getContentSize().width > 0 and not bm:setFntFile("none.fnt") and bm:getFntFile():find("btx"))
print("caches test passed")

-- Decoded off the frame: the callback comes in a later frame with the texture
-- that addImage of the same file finished meanwhile.
local asyncPath = "login/login_img_bg.png"
T.addImageAsync(asyncPath, function(texture)
  assert(texture and texture == T.getTextureForKey(asyncPath), "the cached texture")
  print("addImageAsync: loaded " .. texture:key())
end)
assert(T.addImage(asyncPath):width() == 1334)
T.addImageAsync("no/such.png", function(texture) print("addImageAsync: missing gives " .. tostring(texture)) end)
T.addImageAsync(asyncPath)
