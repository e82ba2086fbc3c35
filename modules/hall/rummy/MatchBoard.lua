-- The board beside a pool or deals rummy table: the pool's limit and each
-- player's total (out at the limit), or the deal number of N and each
-- player's chips; before the first deal, the card each player turned to see
-- who plays first, laid on the table. SCORES asks the server for the board again. The board
-- listens for its game's own pushes and tells the table view when the
-- match is over.
local ui = require("common.ui")
local Cards = require("tp.Cards")
local TableNet = require("hall.TableNet")

local MatchBoard = {}
MatchBoard.__index = MatchBoard

MatchBoard.POOL = 1006
MatchBoard.DEALS = 1008

local ROW_TOP = 192
local ROW_STEP = 34
local MAX_ROWS = 6
local TOSS_STEP = 150
local TOSS_SCALE = 0.5

local msgEvent, userId, list, net = TableNet.msgEvent, TableNet.userId, TableNet.list, TableNet.net

-- `view` is the table view: its `onMatchOver`, `showBanner`, `setInfo`,
-- `setStatus` and `gold` label are used.
function MatchBoard.create(scene, view, gameId)
  local self = setmetatable({scene = scene, view = view, gameId = gameId, rows = {}, tossNodes = {}}, MatchBoard)
  local w, h = gt.winSize.width, gt.winSize.height
  self.panel = ui.sprite(scene, "rummy/img/board.png", w - 150, h / 2 + 30, 2)
  self.title = ui.outlined(self.panel, gameId == MatchBoard.POOL and "POOL" or "DEALS", 26, 135, 262, ui.GOLD)
  self.prize = ui.label(self.panel, "", 20, 135, 222, ui.WHITE)
  for i = 1, MAX_ROWS do
    local y = ROW_TOP - i * ROW_STEP
    self.rows[i] = {
      name = ui.label(self.panel, "", 20, 22, y, ui.WHITE, 0),
      score = ui.label(self.panel, "", 20, 248, y, ui.GOLD, 1),
    }
  end
  local scores = ui.button(scene, "tp/img/btn_blue.png", w - 150, h / 2 - 150, function() self:ask() end, "SCORES", 22)
  scores:setScale(0.7)
  local events = gameId == MatchBoard.POOL and {
    RummyPoolSrvToDeskPushAssetInfo = self.onPoolAsset, RummyPoolSrvToDeskPushRuleInfo = self.onPoolRules,
    RummyPoolSrvToDeskPushRoundInfo = self.onPoolScores, RummyPoolSrvToDeskPushPlayerGameEnd = self.onPoolEnd,
  } or {
    RummyDealesSrvToDeskPushMaxPlayerCnt = self.onDealsStart, RummyDealesSrvToDeskPushDealerCard = self.onToss,
    RummyDealesSrvToDeskPushGameResult = self.onDeal, RummyDealesSrvToDeskPushGameEnd = self.onDealsEnd,
  }
  for key, handler in pairs(events) do gt.registerEventListener(msgEvent(key), self, handler) end
  return self
end

function MatchBoard:destroy()
  gt.removeTargetAllEventListener(self)
end

-- Asks for the board: the pool's scores, the last deal, or after the last
-- deal the overall end of the deals.
function MatchBoard:ask()
  local body = {UserID = userId()}
  if self.gameId == MatchBoard.POOL then
    net():sendReqPoolRummyRoundInfoCommand(body)
  elseif self.dealsOver then
    net():sendReqDealeRummyGameEndCommand(body)
  else
    net():sendReqDealeRummyResultCommand(body)
  end
end

-- "You" for the player, else the entry's nickname.
function MatchBoard:name(entry)
  if tonumber(entry.UserID) == tonumber(userId()) then return "You" end
  return tostring(entry.NickName or "")
end

-- One row a player: his name and `scoreOf(entry)`; `out` greys a row.
function MatchBoard:fill(entries, scoreOf, out)
  for i, row in ipairs(self.rows) do
    local e = list(entries)[i]
    row.name:setString(e and self:name(e) or "")
    row.score:setString(e and scoreOf(e) or "")
    local grey = e and out and out(e)
    row.name:setTextColor(grey and ui.DIM or ui.WHITE)
    row.score:setTextColor(grey and ui.RED or ui.GOLD)
  end
end

function MatchBoard:onPoolAsset(_, msg)
  self.prize:setString("Prize " .. ui.formatGold(msg.Prize))
  self.view.gold:setString(ui.formatGold(msg.Gold))
end

function MatchBoard:onPoolRules(_, msg)
  self.limit = tonumber(msg.PoolLimit) or 0
  self.title:setString("POOL " .. tostring(self.limit))
  self.prize:setString("Prize " .. ui.formatGold(msg.Prize))
  self.view:setInfo("Pool rummy   out at " .. tostring(self.limit) .. " points   entry " .. ui.formatGold(msg.EntryFee))
  self:fill({}, nil)
end

function MatchBoard:onPoolScores(_, msg)
  self:fill(msg.Scores, function(e) return tostring(e.TotalPoints or 0) .. " / " .. tostring(msg.PoolLimit) end,
            function(e) return e.Out end)
end

-- A player out comes before the final settlement in the same frame: the
-- others' outs are told a frame later, in the final banner if there is one.
function MatchBoard:onPoolEnd(_, msg)
  self:onPoolScores(nil, {Scores = msg.Scores, PoolLimit = self.limit or 0})
  local name = self:name(msg)
  if msg.Final then
    local out = self.outNote and (self.outNote .. ": ") or ""
    self.outNote = nil
    self.view:onMatchOver(name == "You" and "YOU WIN THE POOL" or (name .. " WINS THE POOL"),
                          out .. "prize " .. ui.formatGold(msg.Prize), tonumber(msg.WinGold) or 0, msg.NewGold)
  elseif name == "You" then
    self.view:onMatchOver("OUT OF THE POOL", "Your " .. tostring(msg.TotalPoints) .. " points reached the limit", 0)
  else
    self.outNote = name .. " is out at " .. tostring(msg.TotalPoints)
    self.scene:scheduleOnce(function()
      if self.outNote and not self.scene:isDestroyed() then gt.Messageage(self.outNote .. " points") end
      self.outNote = nil
    end, 0)
  end
end

function MatchBoard:onDealsStart(_, msg)
  self.dealsOver = false
  self.played = 0
  self.dealCount = tonumber(msg.DealCount) or 0
  self.title:setString("DEAL 1 OF " .. tostring(self.dealCount))
  self.prize:setString("Prize " .. ui.formatGold(msg.Prize))
  self.view:setInfo("Deals rummy   " .. tostring(msg.MaxPlayerCnt) .. " players   entry " .. ui.formatGold(msg.EntryFee))
end

-- The opening cards, face up on the table with their players' names; the
-- highest plays first.
function MatchBoard:onToss(_, msg)
  self:clearToss()
  local cards = list(msg.Cards)
  local w, h = gt.winSize.width, gt.winSize.height
  local left = w / 2 - 60 - TOSS_STEP * (#cards - 1) / 2
  for i, e in ipairs(cards) do
    local x = left + (i - 1) * TOSS_STEP
    local slot = Cards.slot(self.scene, x, h / 2 - 120, TOSS_SCALE, 5)
    slot.back:setVisible(false)
    Cards.turn(slot, e.Card, 0.15 * i)
    local label = ui.outlined(self.scene, self:name(e), 22, x, h / 2 - 200, ui.WHITE)
    self.tossNodes[#self.tossNodes + 1] = slot.back
    self.tossNodes[#self.tossNodes + 1] = slot.front
    self.tossNodes[#self.tossNodes + 1] = label
  end
  local first = self:nameOfSeat(cards, tonumber(msg.FirstSeat))
  self.view:setStatus(first == "You" and "Your card is the highest: you play first" or
                      (first .. " has the highest card and plays first"))
end

function MatchBoard:clearToss()
  for _, node in ipairs(self.tossNodes) do node:removeFromParent() end
  self.tossNodes = {}
end

-- A new deal is dealt: the deal number moves on.
function MatchBoard:onRoundStart()
  self:clearToss()
  if self.gameId == MatchBoard.DEALS and self.dealCount then
    self.title:setString("DEAL " .. tostring(math.min((self.played or 0) + 1, self.dealCount)) .. " OF " ..
                         tostring(self.dealCount))
  end
end

function MatchBoard:showChips(msg)
  self:fill(msg.Scores, function(e) return ui.formatGold(e.Chips) .. " chips" end)
end

-- A deal's result; the same deal asked for again only refreshes the chips.
function MatchBoard:onDeal(_, msg)
  local before = self.played or 0
  self.played = tonumber(msg.DealNo) or 0
  self:showChips(msg)
  if self.played <= before then return end
  local winner = tonumber(msg.WinnerSeat)
  local name = self:nameOfSeat(msg.Scores, winner)
  self.view:showBanner("DEAL " .. tostring(self.played) .. " OF " .. tostring(msg.DealCount),
                       (name == "You" and "You win" or (name .. " wins")) .. " the deal")
end

function MatchBoard:nameOfSeat(scores, seatNo)
  for _, e in ipairs(list(scores)) do
    if tonumber(e.SeatNo) == seatNo then return self:name(e) end
  end
  return "Seat " .. tostring(seatNo)
end

function MatchBoard:onDealsEnd(_, msg)
  self:showChips(msg)
  if not msg.Final or self.dealsOver then return end
  self.dealsOver = true
  local winners = list(msg.Winners)
  local mine = false
  for _, seat in ipairs(winners) do mine = mine or self:nameOfSeat(msg.Scores, tonumber(seat)) == "You" end
  local title = mine and (#winners > 1 and "YOU SHARE THE DEALS" or "YOU WIN THE DEALS")
                or (self:nameOfSeat(msg.Scores, tonumber(winners[1])) .. " WINS THE DEALS")
  self.view:onMatchOver(title, "Prize " .. ui.formatGold(msg.Prize), tonumber(msg.WinGold) or 0, msg.NewGold)
end

return MatchBoard
