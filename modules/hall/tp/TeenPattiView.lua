-- The Teen Patti table: the player and the bots in their seats with names,
-- avatars and chips, three cards each, the pot, the clock of the seat whose
-- turn it is, the player's commands as buttons on his turn, side shows and
-- shows turning the compared cards over, and the result with the winnings.
-- The dev server deals; every change arrives as a push.
local ui = require("common.ui")
local ResultBanner = require("lhd.ResultBanner")
local dev = require("common.dev")
local TableNet = require("hall.TableNet")
local Cards = require("tp.Cards")
local SeatPlate = require("tp.SeatPlate")

local TeenPattiView = {}
TeenPattiView.__index = TeenPattiView

local PACK, SEE, CHAAL, RAISE, SIDE_SHOW, SHOW = 1, 2, 3, 4, 5, 6
local BUTTONS = {
  {PACK, "PACK", "red"}, {SEE, "SEE", "blue"}, {SIDE_SHOW, "SIDE SHOW", "blue"},
  {SHOW, "SHOW", "gold"}, {CHAAL, "CHAAL", "green"}, {RAISE, "RAISE", "gold"},
}
local MOVES = {"PACKED", "SEEN", "CHAAL", "RAISE", "SIDE SHOW", "SHOW"}
local HANDS = {"HIGH CARD", "PAIR", "COLOUR", "SEQUENCE", "PURE SEQUENCE", "TRAIL"}

local msgEvent, userId, list = TableNet.msgEvent, TableNet.userId, TableNet.list

-- Where the seats sit, the player's first (bottom centre), by how many
-- players the table has.
local function seatPositions(count, w, h)
  local around = {
    [2] = {{w / 2, h - 120}},
    [3] = {{190, h / 2 + 60}, {w - 190, h / 2 + 60}},
    [4] = {{170, h / 2 + 30}, {w / 2, h - 110}, {w - 170, h / 2 + 30}},
    [5] = {{170, h / 2 - 40}, {330, h - 120}, {w - 330, h - 120}, {w - 170, h / 2 - 40}},
    [6] = {{150, h / 2 - 60}, {260, h - 120}, {w / 2, h - 110}, {w - 260, h - 120}, {w - 150, h / 2 - 60}},
  }
  local out = {{150, 95}}
  for _, p in ipairs(around[count] or around[4]) do out[#out + 1] = p end
  return out
end

function TeenPattiView.create(scene)
  local self = setmetatable({scene = scene, seats = {}, mySeat = 1, commands = {}, buttons = {}}, TeenPattiView)
  local w, h = gt.winSize.width, gt.winSize.height
  ui.sprite(scene, "tp/img/table_bg.png", w / 2, h / 2, -1)
  ui.button(scene, "lhd/img/btn_back.png", 56, h - 52, function() scene:leave() end)
  ui.outlined(scene, "TEEN PATTI", 30, 110, h - 52, ui.GOLD, 0)
  self.rules = ui.label(scene, "", 20, w - 30, h - 30, ui.DIM, 1)
  local pot = ui.sprite(scene, "tp/img/pot.png", w / 2, h / 2 + 40)
  self.pot = ui.outlined(pot, "0", 28, 60, 28, ui.GOLD, 0)
  self.stake = ui.label(scene, "", 20, w / 2, h / 2 - 4, ui.WHITE)
  self.status = ui.outlined(scene, "", 26, w / 2, h / 2 + 100, ui.WHITE)

  ui.sprite(scene, "lmain/img/coin_bar.png", w - 200, 40)
  ui.sprite(scene, "lmain/img/coin.png", w - 324, 40, 1)
  self.gold = ui.outlined(scene, ui.formatGold(gt.userInfo and gt.userInfo.GoldCoin or gt.totalGold), 30,
                          w - 290, 42, ui.GOLD, 0)

  for i, b in ipairs(BUTTONS) do
    local x = w - 560 + ((i - 1) % 3) * 180
    local y = i <= 3 and 218 or 140
    local button = ui.button(scene, "tp/img/btn_" .. b[3] .. ".png", x, y, function() self:command(b[1]) end, b[2], 24)
    button:setVisible(false)
    self.buttons[b[1]] = button
  end
  self.chaalText = ui.label(self.buttons[CHAAL], "", 18, 85, 12, ui.WHITE)
  self.raiseText = ui.label(self.buttons[RAISE], "", 18, 85, 12, ui.WHITE)


  local events = {
    TeenPattiSrvToDeskPushDeskInfo = self.onDeskInfo, TeenPattiSrvToDeskPushStartGame = self.onStart,
    TeenPattiSrvToDeskPushCommandTips = self.onTips, DeskToTeenPattiSrvPlayerCommandAck = self.onCommandAck,
    Desk2TeenPattiSrvPushPlayingInfo = self.onPlaying, DeskToTeenPattiSrvPushCompareResult = self.onCompare,
    Desk2TeenPattiSrvPushGameResult = self.onResult, TeenPattiSrvToDeskPushAssetInfo = self.onAsset,
    Desk2TeenPattiSrvWaitForCharge = self.onWaitForCharge, DeskToGamSrvAckEmoji = self.onEmoji,
  }
  for key, handler in pairs(events) do gt.registerEventListener(msgEvent(key), self, handler) end
  scene:schedule(function() self:countDown() end, 1)
  return self
end

function TeenPattiView:destroy()
  gt.removeTargetAllEventListener(self)
end

-- A seat's plate, avatar, name, gold, move, cards and turn glow; built when
-- the table first names its players.
function TeenPattiView:buildSeats(seats)
  if #self.seats > 0 then return end
  local positions = seatPositions(#seats, gt.winSize.width, gt.winSize.height)
  self.icons = IconDownLoadManager.create()
  self.scene:addChild(self.icons)
  for i, info in ipairs(seats) do
    local p = positions[i] or positions[#positions]
    local mine = tonumber(info.UserID) == tonumber(userId())
    if mine then self.mySeat = tonumber(info.SeatNo) end
    local seat = SeatPlate.create(self.scene, self.icons, info, p[1], p[2], 3, mine)
    seat.userId = tonumber(info.UserID)
    -- A tap on another player's plate sends him an emoji.
    if not mine then ui.onTap(seat.plate, function() self:sendEmoji(seat.userId) end) end
    self.seats[seat.no] = seat
  end
end

function TeenPattiView:showSeats(seats)
  for _, info in ipairs(list(seats)) do
    local seat = self.seats[tonumber(info.SeatNo)]
    if seat then
      seat.gold:setString(ui.formatGold(info.Gold))
      seat.plate:setOpacity(info.Packed and 120 or 255)
      seat.packed = info.Packed
      if info.Packed then
        seat.move:setString("PACKED")
        for _, c in ipairs(seat.cards) do Cards.fold(c) end
      end
    end
  end
end

function TeenPattiView:sendEmoji(toUserId)
  NetManager:getInstance():sendReqEmoji({UserID = userId(), ToUserID = toUserId, EmojiID = 1})
end

function TeenPattiView:seatOf(uid)
  for _, seat in pairs(self.seats) do
    if seat.userId == tonumber(uid) then return seat end
  end
  return nil
end

-- An emoji flies from the sender's plate to the receiver's.
function TeenPattiView:onEmoji(_, msg)
  local from, to = self:seatOf(msg.FromUserID), self:seatOf(msg.ToUserID)
  if tonumber(msg.Ret) ~= 0 or not from or not to then return end
  local x, y = from.plate:getPosition()
  local tx, ty = to.plate:getPosition()
  local emoji = ui.sprite(self.scene, "tp/img/emoji.png", x, y, 8)
  emoji:runAction(felt.Sequence.create({felt.EaseBackOut.create(felt.MoveTo.create(0.6, tx, ty)),
                                        felt.DelayTime.create(0.6),
                                        felt.CallFunc.create(function() emoji:removeFromParent() end)}))
  gt.log("Teen Patti: emoji", tostring(msg.EmojiID), "to", to.name:getString())
end

function TeenPattiView:onDeskInfo(_, msg)
  self:buildSeats(list(msg.Seats))
  self.rules:setString(string.format("Boot %s   Chaal limit %s   Pot limit %s", ui.formatGold(msg.Boot),
                                     ui.formatGold(msg.ChaalLimit), ui.formatGold(msg.PotLimit)))
end

function TeenPattiView:onStart(_, msg)
  self:buildSeats(list(msg.Seats))
  self:closeBanner()
  self.status:setString("")
  self.pot:setString(ui.formatGold(msg.Pot))
  self.stake:setString("Stake " .. ui.formatGold(msg.Stake))
  local delay = 0
  for _, seat in pairs(self.seats) do
    seat.move:setString("BLIND")
    seat.move:setTextColor(ui.DIM)
    for _, c in ipairs(seat.cards) do
      Cards.deal(c, delay)
      delay = delay + 0.04
    end
  end
  self:showSeats(msg.Seats)
  gt.log("Teen Patti: round", tostring(msg.RoundNo), "dealt, pot", tostring(msg.Pot))
  dev.later(self.scene, 0.3, function()
    local other = self.seats[2]
    if other then self:sendEmoji(other.userId) end
  end)
  gt.soundEngine:playEffect("poker/fapai")
end

function TeenPattiView:setTurn(seatNo, seconds)
  for no, seat in pairs(self.seats) do
    seat.glow:setVisible(no == seatNo)
    seat.clock:setString(no == seatNo and tostring(seconds or "") or "")
  end
  self.turnSeat, self.turnLeft = seatNo, tonumber(seconds) or 0
end

function TeenPattiView:countDown()
  if not self.turnSeat or self.turnLeft <= 0 then return end
  self.turnLeft = self.turnLeft - 1
  local seat = self.seats[self.turnSeat]
  if seat then seat.clock:setString(tostring(self.turnLeft)) end
end

function TeenPattiView:onTips(_, msg)
  local seatNo = tonumber(msg.SeatNo)
  self:setTurn(seatNo, msg.Seconds)
  self.commands = {}
  if seatNo == self.mySeat then
    for _, c in ipairs(list(msg.Commands)) do self.commands[tonumber(c)] = true end
  end
  for command, button in pairs(self.buttons) do button:setVisible(self.commands[command] == true) end
  self.chaalText:setString(ui.formatGold(msg.ChaalGold))
  self.raiseText:setString(ui.formatGold(msg.RaiseGold))
  if seatNo == self.mySeat and tonumber(msg.SideShowFrom or 0) > 0 then
    self:askSideShow(tonumber(msg.SideShowFrom))
  elseif seatNo == self.mySeat then
    self.status:setString("Your turn")
    self:tour()
  else
    self.status:setString("")
  end
end

function TeenPattiView:askSideShow(fromSeat)
  local seat = self.seats[fromSeat]
  local name = seat and seat.name:getString() or "A player"
  local function answer(accept)
    NetManager:getInstance():sendReqTeenPattiPlayerCompare({UserID = userId(), Accept = accept})
  end
  self.sideShowPopup = CommonPopup.create(nil, name .. " asks you for a side show.", nil, 30,
    {btnText = "Refuse", bgColor = CommonPopup.ColorID.yellow, callback = function() answer(false) end},
    {btnText = "Accept", bgColor = CommonPopup.ColorID.green, callback = function() answer(true) end})
  dev.later(self.scene, 0.8, function()
    if self.sideShowPopup and not self.sideShowPopup:isDestroyed() then self.sideShowPopup:removeFromParent() end
    answer(true)
  end)
end

function TeenPattiView:command(command)
  if not self.commands[command] then return end
  self.commands = {}
  for _, button in pairs(self.buttons) do button:setVisible(false) end
  NetManager:getInstance():sendReqTeenPattiCommand({UserID = userId(), Command = command})
end

function TeenPattiView:onCommandAck(_, msg)
  if tonumber(msg.Ret) ~= 0 then
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[tonumber(msg.Ret)] or "Not now")
    return
  end
  self.gold:setString(ui.formatGold(msg.NewGold))
  if tonumber(msg.Command) == SEE then
    local seat = self.seats[self.mySeat]
    for k, code in ipairs(list(msg.Cards)) do Cards.turn(seat.cards[k], code, (k - 1) * 0.15) end
    self.status:setString(HANDS[tonumber(msg.HandKind)] or "")
  end
end

function TeenPattiView:onPlaying(_, msg)
  self.pot:setString(ui.formatGold(msg.Pot))
  self.stake:setString("Stake " .. ui.formatGold(msg.Stake))
  local seat = self.seats[tonumber(msg.LastSeat)]
  local move = tonumber(msg.LastCommand)
  if seat and MOVES[move] then
    local gold = tonumber(msg.LastGold) or 0
    seat.move:setString(MOVES[move] .. (gold > 0 and (" " .. ui.formatGold(gold)) or ""))
    seat.move:setTextColor(move == PACK and ui.RED or ui.GOLD)
    if gold > 0 then self:flyChip(seat) end
  end
  self:showSeats(msg.Seats)
end

function TeenPattiView:flyChip(seat)
  local x, y = seat.plate:getPosition()
  local chip = ui.sprite(self.scene, "tp/img/chip.png", x, y, 6)
  local w, h = gt.winSize.width, gt.winSize.height
  chip:runAction(felt.Sequence.create({felt.MoveTo.create(0.3, w / 2 - 80, h / 2 + 40),
                                       felt.CallFunc.create(function() chip:removeFromParent() end)}))
  gt.soundEngine:playEffect("poker/chouma_01")
end

-- A side show or show: both hands turn over; a refused side show says so.
function TeenPattiView:onCompare(_, msg)
  local from, to = self.seats[tonumber(msg.FromSeat)], self.seats[tonumber(msg.ToSeat)]
  local kind = tonumber(msg.Kind) == 1 and "Side show" or "Show"
  if msg.Refused then
    self.status:setString(kind .. " refused")
    return
  end
  for _, pair in ipairs({{from, msg.FromCards}, {to, msg.ToCards}}) do
    if pair[1] then
      for k, code in ipairs(list(pair[2])) do Cards.turn(pair[1].cards[k], code, (k - 1) * 0.1) end
    end
  end
  local winner = self.seats[tonumber(msg.WinnerSeat)]
  local text = kind .. ": " .. (winner and (winner.name:getString() .. " wins") or "equal hands share")
  self.status:setString(text)
  self:note(text)
  gt.log("Teen Patti:", kind, "seat", tostring(msg.FromSeat), "with seat", tostring(msg.ToSeat), "won by seat",
         tostring(msg.WinnerSeat))
end

-- The result stands in the popup band, named, so a run's screenshots catch
-- it (as they do the compare notes).
function TeenPattiView:showBanner(title, line)
  self:closeBanner()
  local h = gt.winSize.height
  self.banner = ResultBanner.show(self.scene, "TeenPattiResult", h / 2 + 40, title, line)
end

function TeenPattiView:closeBanner()
  self.banner = ResultBanner.close(self.banner)
end

-- A short note over the table, gone after a second and a half.
function TeenPattiView:note(text)
  local w, h = gt.winSize.width, gt.winSize.height
  if self.lastNote and not self.lastNote:isDestroyed() then self.lastNote:removeFromParent() end
  local note = ui.sprite(self.scene, "lhd/img/road_bg.png", w / 2, h / 2 + 160, gt.CommonZOrder.TIPS_VIEW - 1)
  self.lastNote = note
  note:setName("TeenPattiCompare")
  ui.outlined(note, text, 26, 320, 22, ui.GOLD)
  note:runAction(felt.Sequence.create({felt.DelayTime.create(1.5),
                                       felt.CallFunc.create(function() note:removeFromParent() end)}))
end

function TeenPattiView:onResult(_, msg)
  self:setTurn(nil)
  for _, button in pairs(self.buttons) do button:setVisible(false) end
  self:showSeats(msg.Seats)
  for _, info in ipairs(list(msg.Seats)) do
    local seat = self.seats[tonumber(info.SeatNo)]
    if seat and not info.Packed then
      for k, code in ipairs(list(info.Cards)) do Cards.turn(seat.cards[k], code, 0) end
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
  self:showBanner(table.concat(names, " & ") .. (#names > 1 and " SHARE" or " WINS"),
                  win > 0 and ("You win " .. ui.formatGold(win)) or ("Pot " .. ui.formatGold(msg.Pot)))
  self.gold:setString(ui.formatGold(msg.NewGold))
  self.pot:setString("0")
  self.status:setString("")
  gt.soundEngine:playEffect(win > 0 and "lhd/victory" or "lhd/failure")
  gt.log("Teen Patti: round", tostring(msg.RoundNo), "won by", table.concat(names, ","), "win", tostring(win))
  dev.later(self.scene, 2.5, function() self.scene:leave() end)
end

function TeenPattiView:onAsset(_, msg)
  self.gold:setString(ui.formatGold(msg.Gold))
end

function TeenPattiView:onWaitForCharge(_, msg)
  self.status:setString("You need " .. ui.formatGold(msg.Need) .. " to play the next round")
end

-- The guided tour of a development run: see, then a side show or a show
-- when the table allows one, else a chaal.
function TeenPattiView:tour()
  dev.later(self.scene, 0.7, function()
    for _, command in ipairs({SEE, SIDE_SHOW, SHOW, CHAAL, PACK}) do
      if self.commands[command] then return self:command(command) end
    end
  end)
end

return TeenPattiView
