/*
 * Builds a lobby scene from a Lua chunk and advances it in fixed steps. The constructor only
 * starts a shell with an empty scene running; it does not run the chunk, which must come
 * afterwards because it hangs its cards on the director's running scene. Each of the 200 cards
 * adds a panel, a button, three texts and five icons, 2,000 nodes in all, and every 20th of the
 * 1,000 icons (1, 21, up to 981) gets an action. Timers the chunk schedules run from the
 * director's steps in frame(), and one of them taps the first card's button.
 */
#include "lua_lobby.h"

#include "bench_paths.h"
#include "ui/layouts.h"
#include "ui/pmd_msg.h"

namespace felt::bench {

// What a lobby module does: cards in a scrolling grid, motion on fifty
// icons, the session's timers, and a click counter on every join button.
const char* const kLuaLobby = R"lua(
local director = felt.Director.getInstance()
local scheduler = director:getScheduler()
local touches = director:getTouchDispatcher()
local scene = director:getRunningScene()
local buttons, icons = {}, {}
clicks = 0

local function onJoin() clicks = clicks + 1 end

for card = 0, 199 do
  local panel = felt.Node.create()
  panel:setContentSize({width = 120, height = 90})
  panel:setPosition((card % 10) * 130 + 20, (card // 10 % 8) * 95)
  scene:addChild(panel)
  local join = felt.Button.create("rcommon/newPopup/ui_button_yes.png")
  join:setPosition(60, 20)
  join:setScale(0.4)
  join:addClickEventListener(onJoin)
  panel:addChild(join)
  buttons[#buttons + 1] = join
  for _, t in ipairs({"Teen Patti", "Boot 10", "1.2k online"}) do
    local text = felt.Text.create(t, "", 16)
    text:setPosition(60, 70)
    panel:addChild(text)
  end
  for i = 0, 4 do
    local icon = felt.Sprite.create("rcommon/rkeyboard/key_1.png")
    icon:setScale(0.2)
    icon:setPosition(10 + i * 22, 50)
    panel:addChild(icon)
    icons[#icons + 1] = icon
  end
end

for i = 0, 49 do
  local icon = icons[i * #icons // 50 + 1]
  if i % 2 == 1 then
    icon:runAction(felt.RepeatForever.create(felt.RotateBy.create(1.0, 360)))
  else
    icon:runAction(felt.RepeatForever.create(
      felt.Sequence.create(felt.MoveBy.create(0.5, 4, 0), felt.MoveBy.create(0.5, -4, 0))))
  end
end

scheduler:scheduleScriptFunc(function() end, 0, false)  -- socket tick
scheduler:scheduleScriptFunc(function() end, 1, false)  -- network watch
scheduler:scheduleScriptFunc(function() end, 3, false)  -- time sync

-- The first card's button is drawn lowest: a tap walks past every other one.
local target = buttons[1]
local size = target:getContentSize()
local at = target:convertToWorldSpace(size.width / 2, size.height / 2)
local began, ended = touches.touchBegan, touches.touchEnded
scheduler:scheduleScriptFunc(function()
  began(touches, at.x, at.y)
  ended(touches, at.x, at.y)
end, 0, false)
)lua";

LuaLobby::LuaLobby() {
  ShellConfig config;
  config.resourceRoot = resources();
  config.writablePath = scratch("felt-ui-lua-bench");
  config.manualClock = true;
  // The shell gets a pointer to this object's own stream, which is declared before `shell` and so
  // destroyed after it. Keep that order, and do not move the object.
  config.console = &console;
  shell = std::make_unique<Shell>(config);
  shell->director.runWithScene(scene);
  // A pass of zero seconds, run before any chunk asks for the running scene, moves no animation
  // on.
  shell->director.step(0);
}

// Call at most once per lobby, since each call adds another bar. The message is queued before
// showMsg() starts the display.
void LuaLobby::startMarquee() {
  Node::Ptr bar = createCSNode(shell->ui, "rcommon/pmd/pmdPanel.csb");
  scene->addChild(bar, 10);
  PMDMsg::Ptr pmd = PMDMsg::create(bar);
  pmd->pushMsg("Welcome to Teen Patti Game", -1);
  pmd->showMsg();
  scene->addChild(pmd);
}

// Time moves by a fixed 1/60 second however long the frame takes, so the chunk's one-second timer
// comes due about every 60 calls.
void LuaLobby::frame() {
  shell->director.step(1.0f / 60);
  shell->audio->update();
  shell->script.frameEnd();
}

}  // namespace felt::bench
