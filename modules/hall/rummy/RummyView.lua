-- The Rummy tables (points, pool, deals and 10-card rummy): the other
-- players, the draw pile, the open card and the wild joker, and the player's
-- hand in groups he lays out himself: a tap picks a card, a drag moves it
-- into another group (or a new one at the end), SORT groups by suit, GROUP
-- makes a group of the picked cards. On his turn he draws from the pile or
-- takes the open card, then discards the picked card or declares with it as
-- his finish card, the groups as they lie. The dev server deals; every
-- change arrives as a push. Pool and deals rummy add a board of the match
-- (MatchBoard) and play on after a round until the match is over.
local ui = require("common.ui")
local ResultBanner = require("lhd.ResultBanner")
local dev = require("common.dev")
local Cards = require("tp.Cards")
local SeatPlate = require("tp.SeatPlate")
local MatchBoard = require("rummy.MatchBoard")
local TableNet = require("hall.TableNet")

local RummyView = {}
RummyView.__index = RummyView

local DRAW_PILE, DRAW_OPEN, DISCARD, DECLARE, DROP = 1, 2, 3, 4, 5
local CARD_SCALE = 0.62
local CARD_STEP = 50
local GROUP_GAP = 34
local HAND_Y = 150
local PICKED_RISE = 26
local DRAG_SLOP = 12

-- By game id: the title and, for a table that pays by points, the info line.
local VARIANTS = {
  [1004] = {title = "RUMMY", points = "Points rummy"}, [1006] = {title = "POOL RUMMY"},
  [1008] = {title = "DEALS RUMMY"}, [1010] = {title = "10-CARD RUMMY", points = "10-card rummy"},
}

local msgEvent, userId, list, net = TableNet.msgEvent, TableNet.userId, TableNet.list, TableNet.net

function RummyView.create(scene)
  local gameId = tonumber(gt.GameID) or 1004
  local self = setmetatable({scene = scene, seats = {}, groups = {}, nodes = {}, myTurn = false, drawn = false,
                             variant = VARIANTS[gameId] or VARIANTS[1004]}, RummyView)
  local w, h = gt.winSize.width, gt.winSize.height
  ui.sprite(scene, "rummy/img/table_bg.png", w / 2, h / 2, -1)
  ui.button(scene, "lhd/img/btn_back.png", 56, h - 52, function() scene:leave() end)
  ui.outlined(scene, self.variant.title, 30, 110, h - 52, ui.GOLD, 0)
  self.info = ui.label(scene, "", 20, w - 30, h - 30, ui.DIM, 1)

  -- The pile, the open card and the joker in the middle.
  self.pile = ui.button(scene, "lhd/img/card_back.png", w / 2 - 90, h / 2 + 60, function() self:draw(DRAW_PILE) end)
  self.pile:setScale(0.75)
  self.pileCount = ui.outlined(scene, "", 22, w / 2 - 90, h / 2 - 20, ui.WHITE)
  self.open = Cards.slot(scene, w / 2 + 40, h / 2 + 60, 0.75, 3)
  self.open.back:setVisible(false)
  ui.onTap(self.open.front, function() self:draw(DRAW_OPEN) end)
  ui.outlined(scene, "OPEN", 20, w / 2 + 40, h / 2 - 20, ui.WHITE)
  self.magic = Cards.slot(scene, w / 2 + 200, h / 2 + 60, 0.55, 3)
  self.magic.back:setVisible(false)
  ui.outlined(scene, "JOKER", 20, w / 2 + 200, h / 2 - 10, ui.GOLD)
  -- Between the seats' labels and the piles, which stand close below them.
  self.status = ui.outlined(scene, "", 22, w / 2, h / 2 + 128, ui.GOLD)

  local buttons = {
    {"SORT", "blue", function() self:sortBySuit() end}, {"GROUP", "blue", function() self:groupPicked() end},
    {"DISCARD", "green", function() self:discard() end}, {"DECLARE", "gold", function() self:declare() end},
    {"DROP", "red", function() self:drop() end},
  }
  for i, b in ipairs(buttons) do
    local button = ui.button(scene, "tp/img/btn_" .. b[2] .. ".png", 130 + (i - 1) * 150, 40, b[3], b[1], 22)
    button:setScale(0.8)
  end
  self.gold = ui.outlined(scene, ui.formatGold(gt.userInfo and gt.userInfo.GoldCoin or gt.totalGold), 28, w - 40, 40,
                          ui.GOLD, 1)
  self.icons = IconDownLoadManager.create()
  scene:addChild(self.icons)
  if gameId == MatchBoard.POOL or gameId == MatchBoard.DEALS then self.board = MatchBoard.create(scene, self, gameId) end

  local events = {
    RummySrvToDeskPushAssetInfo = self.onAsset, RummySrvToDeskPushStartGame = self.onStart,
    RummySrvToDeskPushDealCard = self.onDeal, RummySrvToDeskPushMagicCard = self.onMagic,
    RummySrvToDeskPushPublicCard = self.onPublic, DeskToRummySrvPlayerCommandAck = self.onCommandAck,
    RummySrvToDeskPushGameResult = self.onResult, RummySrvToDeskPushShuffleCards = self.onShuffle,
    RummySrvToDeskPushPlayingInfo = self.onPlaying,
  }
  for key, handler in pairs(events) do gt.registerEventListener(msgEvent(key), self, handler) end
  return self
end

function RummyView:destroy()
  gt.removeTargetAllEventListener(self)
  if self.board then self.board:destroy() end
end

function RummyView:setInfo(text)
  self.info:setString(text)
end

function RummyView:setStatus(text)
  self.status:setString(text)
end

function RummyView:send(command, card, groups)
  local body = {UserID = userId(), Command = command, Card = card or 0, Groups = groups or {}}
  net():sendReqRummyCommand(body)
end

function RummyView:onAsset(_, msg)
  self.gold:setString(ui.formatGold(msg.Gold))
end

function RummyView:onStart(_, msg)
  self:closeBanner()
  -- A new round: the player's first turn in it starts afresh.
  self.myTurn = false
  self.drawn = false
  if self.variant.points then self:setInfo(self.variant.points .. "   1 point = " .. ui.formatGold(msg.PointValue)) end
  if self.board then self.board:onRoundStart() end
  for _, seat in pairs(self.seats) do SeatPlate.remove(seat) end
  self.seats = {}
  local others = 0
  local h = gt.winSize.height
  for _, info in ipairs(list(msg.Seats)) do
    if tonumber(info.UserID) ~= tonumber(userId()) then
      others = others + 1
      local seat = SeatPlate.create(self.scene, self.icons, info, 260 + (others - 1) * 280, h - 150, 0, false)
      seat.gold:setString(ui.formatGold(info.Gold))
      self.seats[tonumber(info.SeatNo)] = seat
    else
      self.mySeat = tonumber(info.SeatNo)
    end
  end
end

function RummyView:onPlaying(_, msg)
  self:onPublic(nil, msg)
end

-- The player's cards arrive as one group; he lays them out from there.
function RummyView:onDeal(_, msg)
  self.groups = {{}}
  for _, code in ipairs(list(msg.Cards)) do table.insert(self.groups[1], tonumber(code)) end
  self:layout()
  gt.soundEngine:playEffect("poker/fapai")
end

function RummyView:onMagic(_, msg)
  Cards.turn(self.magic, msg.Card, 0)
end

function RummyView:onPublic(_, msg)
  local open = tonumber(msg.OpenCard) or 0
  self.open.front:setVisible(false)
  if open > 0 then Cards.turn(self.open, open, 0) end
  self.pileCount:setString(tostring(msg.PileCount or "") .. " left")
  local seat = self.seats[tonumber(msg.LastSeat)]
  local moves = {"DREW", "TOOK OPEN", "DISCARDED", "DECLARED", "DROPPED"}
  if seat and moves[tonumber(msg.LastAction)] then seat.move:setString(moves[tonumber(msg.LastAction)]) end
  local turn = tonumber(msg.TurnSeat)
  for no, s in pairs(self.seats) do s.glow:setVisible(no == turn) end
  local mine = turn == self.mySeat
  if mine and not self.myTurn then
    self.drawn = false
    self.status:setString("Your turn: draw a card")
    self:tour()
  elseif not mine then
    self.status:setString("")
  end
  self.myTurn = mine
end

function RummyView:onShuffle(_, msg)
  gt.Messageage("The open cards are shuffled into the pile (" .. tostring(msg.PileCount) .. ")")
end

function RummyView:draw(command)
  if not self.myTurn or self.drawn then return end
  self.drawn = true
  self:send(command)
end

function RummyView:onCommandAck(_, msg)
  local ret = tonumber(msg.Ret)
  local command = tonumber(msg.Command)
  if ret ~= 0 then
    if command == DRAW_PILE or command == DRAW_OPEN then self.drawn = false end
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[ret] or "Not now")
    return
  end
  if command == DRAW_PILE or command == DRAW_OPEN then
    local group = self.groups[#self.groups] or {}
    table.insert(group, tonumber(msg.Card))
    self.groups[#self.groups] = group
    self:layout()
    self.status:setString("Discard a card, or declare")
  elseif command == DECLARE then
    self.status:setString(msg.Valid and "Valid declaration!" or ("Wrong declaration: " .. tostring(msg.Reason)))
    gt.log("Rummy: declare", msg.Valid and "valid" or "invalid", tostring(msg.Reason))
    if not msg.Valid then self:playerOut("WRONG DECLARATION", "80 points: " .. tostring(msg.Reason)) end
  elseif command == DROP then
    self:playerOut("DROPPED", "The round goes on without you")
  end
end

-- Pool and deals rummy: the match is over for the player (won, or out of
-- the pool). Out of the pool and the final settlement may come together:
-- the second banner replaces the first. A development tour goes back to the
-- lobby once.
function RummyView:onMatchOver(title, line, win, newGold)
  self.myTurn = false
  self:showBanner(title, line)
  if newGold then self.gold:setString(ui.formatGold(newGold)) end
  gt.soundEngine:playEffect(win > 0 and "lhd/victory" or "lhd/failure")
  gt.log("Rummy: match over", title, "win", tostring(win))
  if self.leaving then return end
  self.leaving = true
  dev.later(self.scene, 0.8, function() self.board:ask() end)
  dev.later(self.scene, 2.5, function() self.scene:leave() end)
end

-- The groups laid out left to right; each card a node that can be tapped
-- (picked) or dragged to another group.
function RummyView:layout()
  for _, node in ipairs(self.nodes) do
    node.slot.back:removeFromParent()
    node.slot.front:removeFromParent()
  end
  self.nodes = {}
  local total = 0
  for _, g in ipairs(self.groups) do total = total + #g end
  local width = (total - 1) * CARD_STEP + (#self.groups - 1) * GROUP_GAP
  local x = (gt.winSize.width - width) / 2
  self.groupX = {}
  for gi, g in ipairs(self.groups) do
    self.groupX[gi] = x
    for ci, code in ipairs(g) do
      local slot = Cards.slot(self.scene, x, HAND_Y, CARD_SCALE, 10 + #self.nodes)
      slot.back:setVisible(false)
      Cards.setFace(slot, code)
      slot.front:setVisible(true)
      local node = {slot = slot, group = gi, index = ci, code = code, x = x}
      self.nodes[#self.nodes + 1] = node
      self:makeDraggable(node)
      x = x + CARD_STEP
    end
    x = x + GROUP_GAP
  end
  self.picked = {}
end

function RummyView:makeDraggable(node)
  local front = node.slot.front
  local listener = felt.TouchListener.create()
  listener:setSwallowTouches(true)
  local start
  listener:onTouchBegan(function(touch)
    local p = front:convertToNodeSpace(touch:getLocation())
    local size = front:getContentSize()
    -- Overlapping cards: only the uncovered strip of a card takes the touch.
    local visible = node.index < #self.groups[node.group] and CARD_STEP / CARD_SCALE or size.width
    if p.x < 0 or p.y < 0 or p.x > visible or p.y > size.height then return false end
    start = touch:getLocation()
    return true
  end)
  listener:onTouchMoved(function(touch)
    local at = touch:getLocation()
    front:setPosition(at.x, at.y)
    front:setLocalZOrder(100)
  end)
  listener:onTouchEnded(function(touch)
    local at = touch:getLocation()
    if math.abs(at.x - start.x) + math.abs(at.y - start.y) < DRAG_SLOP then
      self:pick(node)
    else
      self:moveCard(node, self:groupAt(at.x))
    end
  end)
  front:addTouchListener(listener)
end

-- The group whose span holds `x`; past the last group, a new one.
function RummyView:groupAt(x)
  for gi = #self.groupX, 1, -1 do
    if x >= self.groupX[gi] - CARD_STEP / 2 then
      local lastX = self.groupX[gi] + (#self.groups[gi] - 1) * CARD_STEP
      if x <= lastX + CARD_STEP or gi < #self.groupX then return gi end
      return #self.groups + 1
    end
  end
  return 1
end

function RummyView:pick(node)
  node.picked = not node.picked
  node.slot.front:setPositionY(HAND_Y + (node.picked and PICKED_RISE or 0))
end

function RummyView:pickedNodes()
  local out = {}
  for _, node in ipairs(self.nodes) do
    if node.picked then out[#out + 1] = node end
  end
  return out
end

-- Takes `node`'s card out of its group into group `target` (a new one past
-- the end); empty groups close up.
function RummyView:moveCard(node, target)
  table.remove(self.groups[node.group], node.index)
  if target > #self.groups then self.groups[target] = {} end
  table.insert(self.groups[target], node.code)
  self:compact()
end

function RummyView:compact()
  local groups = {}
  for _, g in ipairs(self.groups) do
    if #g > 0 then groups[#groups + 1] = g end
  end
  self.groups = groups
  self:layout()
end

function RummyView:groupPicked()
  local picked = self:pickedNodes()
  if #picked == 0 then return end
  table.sort(picked, function(a, b) return a.group > b.group or (a.group == b.group and a.index > b.index) end)
  local group = {}
  for _, node in ipairs(picked) do
    table.remove(self.groups[node.group], node.index)
    table.insert(group, 1, node.code)
  end
  self.groups[#self.groups + 1] = group
  self:compact()
end

-- One group a suit, each in rank order; jokers (printed) on their own.
function RummyView:sortBySuit()
  local bySuit = {}
  for _, g in ipairs(self.groups) do
    for _, code in ipairs(g) do
      local suit = code // 16
      bySuit[suit] = bySuit[suit] or {}
      table.insert(bySuit[suit], code)
    end
  end
  self.groups = {}
  for suit = 0, 4 do
    if bySuit[suit] then
      table.sort(bySuit[suit], function(a, b) return a % 16 < b % 16 end)
      self.groups[#self.groups + 1] = bySuit[suit]
    end
  end
  self:layout()
end

-- The picked card, taken out of the groups; nil (and a tip) unless exactly one.
function RummyView:takePicked()
  local picked = self:pickedNodes()
  if #picked ~= 1 then
    gt.Messageage("Pick one card first")
    return nil
  end
  table.remove(self.groups[picked[1].group], picked[1].index)
  return picked[1].code
end

function RummyView:discard()
  if not self.myTurn or not self.drawn then return end
  local card = self:takePicked()
  if not card then return end
  self:compact()
  self:send(DISCARD, card)
end

function RummyView:declare()
  if not self.myTurn or not self.drawn then return end
  local card = self:takePicked()
  if not card then return end
  self:compact()
  local groups = {}
  for _, g in ipairs(self.groups) do groups[#groups + 1] = {Cards = g} end
  self:send(DECLARE, card, groups)
end

function RummyView:drop()
  if self.myTurn then self:send(DROP) end
end

function RummyView:onResult(_, msg)
  self.myTurn = false
  local winner = tonumber(msg.WinnerSeat)
  local name = winner == self.mySeat and "You" or (self.seats[winner] and self.seats[winner].name:getString() or "")
  for _, info in ipairs(list(msg.Seats)) do
    local seat = self.seats[tonumber(info.SeatNo)]
    if seat then
      seat.move:setString(tostring(info.Points or 0) .. " points")
      seat.gold:setString(ui.formatGold(info.Gold))
    end
  end
  local win = tonumber(msg.WinGold) or 0
  self:showBanner(name .. (winner == self.mySeat and " WIN" or " WINS"),
                  msg.Valid and (win > 0 and ("You win " .. ui.formatGold(win)) or "Better luck next round")
                  or "A wrong declaration")
  self.gold:setString(ui.formatGold(msg.NewGold))
  gt.soundEngine:playEffect(win > 0 and "lhd/victory" or "lhd/failure")
  gt.log("Rummy: round", tostring(msg.RoundNo), "won by seat", tostring(winner), msg.Valid and "valid" or "invalid",
         "win", tostring(win))
  if not self.leaving then dev.later(self.scene, 2.5, function() self.scene:leave() end) end
end

-- Out of the round (a wrong declaration or a drop): the others play on;
-- the player may leave. At pool and deals rummy the match goes on with the
-- next round, so he stays.
function RummyView:playerOut(title, line)
  self.myTurn = false
  self:showBanner(title, line)
  if self.board then return end
  self.leaving = true
  dev.later(self.scene, 2.5, function() self.scene:leave() end)
end

function RummyView:showBanner(title, line)
  self:closeBanner()
  local h = gt.winSize.height
  self.banner = ResultBanner.show(self.scene, "RummyResult", h / 2 + 40, title, line)
end

function RummyView:closeBanner()
  self.banner = ResultBanner.close(self.banner)
end

-- The guided tour of a development run: draw from the pile, sort by suit,
-- drag the last card of the longest group to a group of its own, then
-- declare with that card as the finish card.
function RummyView:tour()
  if self.board then dev.later(self.scene, 0.3, function() self.board:ask() end) end
  dev.later(self.scene, 0.6, function() self:draw(DRAW_PILE) end)
  dev.later(self.scene, 1.3, function() self:sortBySuit() end)
  dev.later(self.scene, 1.9, function()
    local longest = 1
    for gi, g in ipairs(self.groups) do
      if #g > #self.groups[longest] then longest = gi end
    end
    for _, node in ipairs(self.nodes) do
      if node.group == longest and node.index == #self.groups[longest] then
        self:moveCard(node, #self.groups + 1)
        break
      end
    end
  end)
  dev.later(self.scene, 2.6, function()
    self:pick(self.nodes[#self.nodes])
    self:declare()
  end)
end

return RummyView
