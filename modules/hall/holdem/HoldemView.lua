-- The Texas Hold'em table: six seats with names, avatars and chips, the
-- dealer and the blinds, two cards each and the board, the pot, the clock of
-- the seat whose turn it is, the player's commands as buttons on his turn,
-- and the showdown with the winnings. The player sits down when he comes to
-- the table; he may stand up, switch tables or show his cards after a hand.
-- The dev server deals; every change arrives as a push.
local ui = require("common.ui")
local ResultBanner = require("lhd.ResultBanner")
local dev = require("common.dev")
local TableNet = require("hall.TableNet")
local Cards = require("tp.Cards")
local SeatPlate = require("tp.SeatPlate")

local HoldemView = {}
HoldemView.__index = HoldemView

local FOLD, CHECK, CALL, RAISE, ALL_IN = 1, 2, 3, 4, 5
local BUTTONS = {
  {FOLD, "FOLD", "red"}, {CHECK, "CHECK", "blue"}, {CALL, "CALL", "green"}, {RAISE, "RAISE", "gold"},
  {ALL_IN, "ALL IN", "red"},
}
local MOVES = {"FOLD", "CHECK", "CALL", "RAISE", "ALL IN"}
local STAGES = {"WAITING", "PRE-FLOP", "FLOP", "TURN", "RIVER", "SHOWDOWN"}
local HANDS = {"HIGH CARD", "PAIR", "TWO PAIR", "THREE OF A KIND", "STRAIGHT", "FLUSH", "FULL HOUSE",
               "FOUR OF A KIND", "STRAIGHT FLUSH"}

local msgEvent, userId, list, net = TableNet.msgEvent, TableNet.userId, TableNet.list, TableNet.net

-- Where seats 1 to 6 stand around the oval.
local function seatPosition(no, w, h)
  local at = {{w / 2 - 420, 95}, {150, h / 2 + 40}, {420, h - 95}, {w - 520, h - 95}, {w - 150, h / 2 + 40},
              {w - 150, 210}}
  return at[no] or at[1]
end

function HoldemView.create(scene)
  local self = setmetatable({scene = scene, seats = {}, commands = {}, buttons = {}, board = {}}, HoldemView)
  local w, h = gt.winSize.width, gt.winSize.height
  ui.sprite(scene, "holdem/img/table_bg.png", w / 2, h / 2, -1)
  ui.button(scene, "lhd/img/btn_back.png", 56, h - 52, function() scene:leave() end)
  ui.outlined(scene, "HOLD'EM", 30, 110, h - 52, ui.GOLD, 0)
  self.desk = ui.label(scene, "", 20, 110, h - 90, ui.DIM, 0)
  self.blinds = ui.label(scene, "", 20, w - 30, h - 30, ui.DIM, 1)
  local pot = ui.sprite(scene, "tp/img/pot.png", w / 2, h / 2 + 130)
  self.pot = ui.outlined(pot, "0", 28, 60, 28, ui.GOLD, 0)
  self.stage = ui.outlined(scene, "", 24, w / 2, h / 2 - 60, ui.WHITE)
  self.status = ui.outlined(scene, "", 26, w / 2, h / 2 - 95, ui.GOLD)
  for k = 1, 5 do
    self.board[k] = Cards.slot(scene, w / 2 - 2 * 82 + (k - 1) * 82, h / 2 + 40, 0.68, 3)
    self.board[k].back:setVisible(false)
  end
  self.dealer = ui.outlined(scene, "D", 26, 0, 0, ui.GOLD, 0.5, 5)
  self.dealer:setVisible(false)

  for i, b in ipairs(BUTTONS) do
    local button = ui.button(scene, "tp/img/btn_" .. b[3] .. ".png", w / 2 - 150 + (i - 1) * 160, 52,
                             function() self:command(b[1]) end, b[2], 24)
    button:setScale(0.9)
    button:setVisible(false)
    self.buttons[b[1]] = button
  end
  self.callText = ui.label(self.buttons[CALL], "", 18, 85, 12, ui.WHITE)
  self.raiseText = ui.label(self.buttons[RAISE], "", 18, 85, 12, ui.WHITE)
  local stand = ui.button(scene, "tp/img/btn_blue.png", w - 250, h - 80, function() self:standOrSit() end)
  stand:setScale(0.7)
  local size = stand:getContentSize()
  self.standText = ui.outlined(stand, "STAND", 26, size.width / 2, size.height / 2 + 3)
  local switch = ui.button(scene, "tp/img/btn_gold.png", w - 110, h - 80, function() self:switchTable() end,
                           "SWITCH", 26)
  switch:setScale(0.7)
  self.showButton = ui.button(scene, "tp/img/btn_green.png", w / 2 + 330, h / 2 - 60,
                              function() net():sendReqShowCard({UserID = userId()}) end, "SHOW", 24)
  self.showButton:setScale(0.8)
  self.showButton:setVisible(false)

  self.icons = IconDownLoadManager.create()
  scene:addChild(self.icons)

  local events = {
    PushAseetInfo = self.onAsset, PlayerArriveAck = self.onArrive, PlayerSitDownAck = self.onSitDown,
    PlayerStandUpAck = self.onStandUp, PushStartGameAck = self.onStart, PushStateMachine = self.onStage,
    PushDealCardAck = self.onDeal, PushCommandAck = self.onCommandTip, PushTimerAck = self.onTimer,
    PlayerCommandAck = self.onCommandAck, PushPlayingInfoAck = self.onPlaying, PushGameResultAck = self.onResult,
    PlayerShowCardAck = self.onShowCard, PushKickPlayerAck = self.onKick, SwitchTableAck = self.onSwitched,
  }
  for key, handler in pairs(events) do gt.registerEventListener(msgEvent(key), self, handler) end
  scene:schedule(function() self:countDown() end, 1)
  return self
end

function HoldemView:destroy()
  gt.removeTargetAllEventListener(self)
end

function HoldemView:onAsset(_, msg)
  self.blinds:setString("Blinds " .. ui.formatGold(msg.SmallBlind) .. " / " .. ui.formatGold(msg.BigBlind))
end

-- Who sits where; the player takes a seat when he has none ("play now").
function HoldemView:onArrive(_, msg)
  for _, seat in pairs(self.seats) do SeatPlate.remove(seat) end
  self.seats = {}
  self.mySeat = nil
  self.desk:setString("Table " .. tostring(msg.DeskNo or ""))
  for _, info in ipairs(list(msg.DeskPlayer)) do self:addSeat(info) end
  for _, c in ipairs(self.board) do c.front:setVisible(false) end
  if not self.mySeat then net():sendReqSitDown({UserID = userId(), SeatNo = 0}) end
end

function HoldemView:addSeat(info)
  local no = tonumber(info.SeatNo)
  if not no or self.seats[no] then return end
  local p = seatPosition(no, gt.winSize.width, gt.winSize.height)
  local mine = tonumber(info.UserID) == tonumber(userId())
  local seat = SeatPlate.create(self.scene, self.icons, info, p[1], p[2], 2, mine)
  seat.gold:setString(ui.formatGold(info.Chip or info.Chips))
  self.seats[no] = seat
  if mine then self.mySeat = no end
end

function HoldemView:onSitDown(_, msg)
  if tonumber(msg.Ret) ~= 0 then
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[tonumber(msg.Ret)] or "No seat")
    return
  end
  local info = gt.userInfo or {}
  self:addSeat({SeatNo = msg.SeatNo, UserID = userId(), NickName = info.NickName, HeaderURL = info.HeaderURL,
                Chip = info.GoldCoin})
  self.standText:setString("STAND")
end

function HoldemView:standOrSit()
  if self.mySeat then
    net():sendReqStandUp({UserID = userId(), SeatNo = self.mySeat})
  else
    net():sendReqSitDown({UserID = userId(), SeatNo = 0})
  end
end

function HoldemView:onStandUp(_, msg)
  if tonumber(msg.Ret) ~= 0 then return end
  self:freeMySeat()
end

function HoldemView:freeMySeat()
  local seat = self.mySeat and self.seats[self.mySeat]
  if seat then SeatPlate.remove(seat) end
  if self.mySeat then self.seats[self.mySeat] = nil end
  self.mySeat = nil
  self:hideButtons()
  self.standText:setString("SIT")
end

function HoldemView:onKick(_, msg)
  if tonumber(msg.UserID) == tonumber(userId()) then
    gt.Messageage(tonumber(msg.Reason) == 2 and "Too few chips for the big blind" or "You missed two turns")
    self:freeMySeat()
  elseif self.seats[tonumber(msg.SeatNo)] then
    SeatPlate.remove(self.seats[tonumber(msg.SeatNo)])
    self.seats[tonumber(msg.SeatNo)] = nil
  end
end

function HoldemView:switchTable()
  net():sendReqSwitchTable({UserID = userId()})
end

function HoldemView:onSwitched(_, msg)
  if tonumber(msg.Ret) ~= 0 then return end
  gt.log("Hold'em: switched to table", tostring(msg.DeskNo))
  dev.later(self.scene, 0.5, function() if self.mySeat then self:standOrSit() end end)
  dev.later(self.scene, 1.2, function() self.scene:leave() end)
end

function HoldemView:showSeats(seats)
  for _, info in ipairs(list(seats)) do
    local seat = self.seats[tonumber(info.SeatNo)]
    if seat then
      seat.gold:setString(ui.formatGold(info.Chips))
      seat.plate:setOpacity(info.Folded and 120 or 255)
      if info.Folded then
        for _, c in ipairs(seat.cards) do Cards.fold(c) end
      end
    end
  end
end

function HoldemView:onStart(_, msg)
  self:closeBanner()
  self.showButton:setVisible(false)
  self.status:setString("")
  for _, c in ipairs(self.board) do
    c.front:setVisible(false)
    c.back:setVisible(false)
  end
  local delay = 0
  for _, seat in pairs(self.seats) do
    seat.move:setString("")
    for _, c in ipairs(seat.cards) do
      Cards.deal(c, delay)
      delay = delay + 0.05
    end
  end
  local dealer = self.seats[tonumber(msg.DealerSeat)]
  self.dealer:setVisible(dealer ~= nil)
  if dealer then
    local x, y = dealer.plate:getPosition()
    self.dealer:setPosition(x + 86, y + 52)
  end
  for key, text in pairs({SmallBlindSeat = "SB ", BigBlindSeat = "BB "}) do
    local seat = self.seats[tonumber(msg[key])]
    local amount = key == "SmallBlindSeat" and msg.SmallBlind or msg.BigBlind
    if seat then seat.move:setString(text .. ui.formatGold(amount)) end
  end
  self:showSeats(msg.Seats)
  gt.log("Hold'em: round", tostring(msg.RoundNo), "dealt")
  gt.soundEngine:playEffect("poker/fapai")
end

function HoldemView:onStage(_, msg)
  local stage = STAGES[tonumber(msg.Stage)] or ""
  self.stage:setString(stage)
  if tonumber(msg.Stage) ~= 2 then self:note(stage) end
end

-- The new street over the table for a moment; in the popup band, named, so
-- a run's screenshots catch the hand in the middle.
function HoldemView:note(text)
  if self.lastNote and not self.lastNote:isDestroyed() then self.lastNote:removeFromParent() end
  local w, h = gt.winSize.width, gt.winSize.height
  local note = ui.sprite(self.scene, "lhd/img/road_bg.png", w / 2, h / 2 - 150, gt.CommonZOrder.TIPS_VIEW - 1)
  note:setName("HoldemStage")
  ui.outlined(note, text, 26, 320, 22, ui.GOLD)
  note:runAction(felt.Sequence.create({felt.DelayTime.create(1.0),
                                       felt.CallFunc.create(function() note:removeFromParent() end)}))
  self.lastNote = note
end

-- The player's two cards, or the board's new ones (seat 0).
function HoldemView:onDeal(_, msg)
  local no = tonumber(msg.SeatNo)
  if no == 0 then
    local first = 1
    while first <= 5 and self.board[first].front:isVisible() do first = first + 1 end
    for k, code in ipairs(list(msg.Cards)) do
      local slot = self.board[first + k - 1]
      if slot then Cards.turn(slot, code, (k - 1) * 0.12) end
    end
  elseif self.seats[no] then
    for k, code in ipairs(list(msg.Cards)) do Cards.turn(self.seats[no].cards[k], code, 0.4 + k * 0.1) end
  end
end

function HoldemView:onTimer(_, msg)
  local no = tonumber(msg.SeatNo)
  for seatNo, seat in pairs(self.seats) do
    seat.glow:setVisible(seatNo == no)
    seat.clock:setString(seatNo == no and tostring(msg.Seconds or "") or "")
  end
  self.turnSeat, self.turnLeft = no, tonumber(msg.Seconds) or 0
end

function HoldemView:countDown()
  if not self.turnSeat or self.turnLeft <= 0 then return end
  self.turnLeft = self.turnLeft - 1
  local seat = self.seats[self.turnSeat]
  if seat then seat.clock:setString(tostring(self.turnLeft)) end
end

function HoldemView:hideButtons()
  self.commands = {}
  for _, button in pairs(self.buttons) do button:setVisible(false) end
end

function HoldemView:onCommandTip(_, msg)
  self:hideButtons()
  if tonumber(msg.SeatNo) ~= self.mySeat then return end
  for _, c in ipairs(list(msg.Commands)) do self.commands[tonumber(c)] = true end
  for command, button in pairs(self.buttons) do button:setVisible(self.commands[command] == true) end
  self.callText:setString(ui.formatGold(msg.CallGold))
  self.raiseText:setString(ui.formatGold(msg.MinRaise))
  self.status:setString("Your turn")
  self:tour()
end

function HoldemView:command(command)
  if not self.commands[command] then return end
  self:hideButtons()
  self.status:setString("")
  net():sendReqCommand({UserID = userId(), Command = command, Gold = 0})
end

function HoldemView:onCommandAck(_, msg)
  if tonumber(msg.Ret) ~= 0 then
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[tonumber(msg.Ret)] or "Not now")
  end
end

function HoldemView:onPlaying(_, msg)
  self.pot:setString(ui.formatGold(msg.Pot))
  local seat = self.seats[tonumber(msg.LastSeat)]
  local move = tonumber(msg.LastCommand)
  if seat and MOVES[move] then
    local gold = tonumber(msg.LastGold) or 0
    seat.move:setString(MOVES[move] .. (gold > 0 and (" " .. ui.formatGold(gold)) or ""))
    seat.move:setTextColor(move == FOLD and ui.RED or ui.GOLD)
    if gold > 0 then gt.soundEngine:playEffect("poker/chouma_01") end
  end
  self:showSeats(msg.Seats)
end

function HoldemView:onResult(_, msg)
  self:hideButtons()
  self:onTimer(nil, {})
  self:showSeats(msg.Seats)
  for _, info in ipairs(list(msg.Seats)) do
    local seat = self.seats[tonumber(info.SeatNo)]
    if seat and #list(info.Cards) > 0 then
      for k, code in ipairs(info.Cards) do Cards.turn(seat.cards[k], code, 0) end
      seat.move:setString(HANDS[tonumber(info.HandKind)] or "")
    end
  end
  local names = {}
  for _, no in ipairs(list(msg.Winners)) do
    local seat = self.seats[tonumber(no)]
    if seat then
      names[#names + 1] = seat.name:getString()
      seat.glow:setVisible(true)
    end
  end
  local win = tonumber(msg.WinGold) or 0
  self:showBanner(table.concat(names, " & ") .. (#names > 1 and " SPLIT" or " WINS"),
                  win > 0 and ("You win " .. ui.formatGold(win)) or ("Pot " .. ui.formatGold(msg.Pot)))
  self.showButton:setVisible(self.mySeat ~= nil)
  self.pot:setString("0")
  gt.soundEngine:playEffect(win > 0 and "lhd/victory" or "lhd/failure")
  gt.log("Hold'em: round", tostring(msg.RoundNo), "won by", table.concat(names, ","), "win", tostring(win))
  dev.later(self.scene, 0.8, function() if self.showButton:isVisible() then net():sendReqShowCard({UserID = userId()}) end end)
  dev.later(self.scene, 1.6, function() self:switchTable() end)
end

function HoldemView:onShowCard(_, msg)
  self.showButton:setVisible(false)
  local seat = self.seats[tonumber(msg.SeatNo)]
  if tonumber(msg.Ret) ~= 0 or not seat then return end
  for k, code in ipairs(list(msg.Cards)) do Cards.turn(seat.cards[k], code, 0) end
end

-- The result stands in the popup band, named, so a run's screenshots catch it.
function HoldemView:showBanner(title, line)
  self:closeBanner()
  local h = gt.winSize.height
  self.banner = ResultBanner.show(self.scene, "HoldemResult", h / 2 - 150, title, line)
end

function HoldemView:closeBanner()
  self.banner = ResultBanner.close(self.banner)
end

-- The guided tour of a development run: check when free, else call; after
-- the hand show the cards, switch tables and stand up, then back to the
-- lobby.
function HoldemView:tour()
  dev.later(self.scene, 0.6, function()
    for _, command in ipairs({CHECK, CALL, FOLD}) do
      if self.commands[command] then return self:command(command) end
    end
  end)
end

return HoldemView
