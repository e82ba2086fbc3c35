-- The Dragon Tiger table: bets on dragon, tie or tiger while the clock
-- runs, one card each side, the winner and the payout, the trend of the
-- last rounds. The dev server deals; every change arrives as a push.
local ui = require("common.ui")
local ResultBanner = require("lhd.ResultBanner")
local dev = require("common.dev")
local S = require("common.strings").get

local DragonTigerView = {}
DragonTigerView.__index = DragonTigerView

local DRAGON, TIGER, TIE = 1, 2, 3
local BETTING, DEALING = 1, 2
local CHIPS = {10, 50, 100, 500, 1000}
local RANKS = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"}
local SUITS = {[0] = "spade", "heart", "club", "diamond"}
local TREND_LENGTH = 20

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

local function userId()
  return gt.userInfo and gt.userInfo.UserID or 0
end

function DragonTigerView.create(scene, enterMsg)
  local self = setmetatable({scene = scene, chip = 3, state = 0, myBets = {0, 0, 0}, chipsOnTable = {}}, DragonTigerView)
  local w, h = gt.winSize.width, gt.winSize.height
  ui.sprite(scene, "lhd/img/table_bg.png", w / 2, h / 2, -1)
  ui.button(scene, "lhd/img/btn_back.png", 56, h - 52, function() scene:leave() end)
  ui.outlined(scene, "DRAGON TIGER", 30, 110, h - 52, ui.GOLD, 0)

  self.road = ui.sprite(scene, "lhd/img/road_bg.png", w / 2 + 90, h - 48)
  self.trendDots = {}

  ui.sprite(scene, "lhd/img/badge_dragon.png", 190, h - 210)
  ui.sprite(scene, "lhd/img/badge_tiger.png", w - 190, h - 210)
  self.cards = {[DRAGON] = self:cardSlot(w / 2 - 170, h - 210), [TIGER] = self:cardSlot(w / 2 + 170, h - 210)}
  ui.outlined(scene, "VS", 48, w / 2, h - 150, ui.GOLD)
  local clock = ui.sprite(scene, "lhd/img/clock.png", w / 2, h - 250)
  self.clock = ui.outlined(clock, "", 44, 55, 57, ui.WHITE)
  self.status = ui.outlined(scene, "", 28, w / 2, h - 330, ui.WHITE)

  self.areas = {}
  local areaSpec = {{DRAGON, "lhd/img/area_dragon.png", w / 2 - 370}, {TIE, "lhd/img/area_tie.png", w / 2},
                    {TIGER, "lhd/img/area_tiger.png", w / 2 + 370}}
  for _, a in ipairs(areaSpec) do
    local area = ui.button(scene, a[2], a[3], 290, function() self:bet(a[1]) end)
    local size = area:getContentSize()
    local glow = ui.sprite(area, "lhd/img/area_glow.png", size.width / 2, size.height / 2, -1)
    glow:setScale(size.width / 400, size.height / 230)
    glow:setVisible(false)
    self.areas[a[1]] = {
      node = area,
      glow = glow,
      total = ui.outlined(area, "0", 26, size.width / 2, size.height - 28, ui.WHITE),
      mine = ui.outlined(area, "", 24, size.width / 2, 70, ui.GOLD),
    }
  end

  self.chipButtons = {}
  for i, value in ipairs(CHIPS) do
    local x = w / 2 - 60 + (i - 3) * 104
    self.chipButtons[i] = ui.button(scene, "lhd/img/chip_" .. value .. ".png", x, 70, function() self:selectChip(i) end)
  end
  self.chipRing = ui.sprite(scene, "lhd/img/chip_sel.png", 0, 70, 3)
  self:selectChip(self.chip)

  ui.sprite(scene, "lmain/img/coin_bar.png", 190, 70)
  ui.sprite(scene, "lmain/img/coin.png", 66, 70, 1)
  self.gold = ui.outlined(scene, ui.formatGold(gt.userInfo and gt.userInfo.GoldCoin or gt.totalGold), 30, 100, 72,
                          ui.GOLD, 0)

  local events = {
    PushBigBattleDeskInfo = self.onDeskInfo, PushBigBattlePlayingInfo = self.onPlayingInfo,
    BigBattleBetAck = self.onBetAck, PushBigBattleGameCard = self.onCards,
    PushBigBattleGameResult = self.onResult, PushBigBattleTrend = self.onTrend,
  }
  for key, handler in pairs(events) do
    gt.registerEventListener(msgEvent(key), self, handler)
  end
  gt.registerEventListener(NetManager.UI_MsgEvents and NetManager.UI_MsgEvents.PushGoldChange or "UI_PushGoldChange",
                           self, self.onGold)
  self:tour()
  return self
end

function DragonTigerView:destroy()
  gt.removeTargetAllEventListener(self)
end

function DragonTigerView:cardSlot(x, y)
  local back = ui.sprite(self.scene, "lhd/img/card_back.png", x, y, 2)
  local front = ui.sprite(self.scene, "lhd/img/card_front.png", x, y, 2)
  front:setVisible(false)
  local rank = ui.label(front, "", 40, 26, 128, ui.WHITE, 0.5)
  local suit = ui.sprite(front, "lhd/img/suit_spade.png", 55, 66)
  return {back = back, front = front, rank = rank, suit = suit}
end

function DragonTigerView:selectChip(i)
  self.chip = i
  local x = self.chipButtons[i]:getPositionX()
  self.chipRing:setPositionX(x)
end

function DragonTigerView:bet(area)
  if self.state ~= BETTING then
    gt.Messageage(S("bet_refused"))
    return
  end
  local amount = CHIPS[self.chip]
  NetManager:getInstance():sendReqBet({UserID = userId(), Area = area, Gold = amount})
  self:flyChip(area, amount)
end

-- A chip from the selector to a spot in the area; cleared with the round.
function DragonTigerView:flyChip(area, amount)
  local from = self.chipButtons[self.chip]
  local target = self.areas[area].node
  local chip = ui.sprite(self.scene, "lhd/img/chip_" .. amount .. ".png", from:getPositionX(), from:getPositionY(), 4)
  chip:setScale(0.5)
  local x = target:getPositionX() + math.random(-90, 90)
  local y = target:getPositionY() + math.random(-40, 30)
  chip:runAction(felt.EaseBackOut.create(felt.MoveTo.create(0.35, x, y)))
  self.chipsOnTable[#self.chipsOnTable + 1] = chip
  gt.soundEngine:playEffect("poker/chouma_01")
end

function DragonTigerView:showTotals(msg)
  local totals = {[DRAGON] = msg.DragonTotal, [TIGER] = msg.TigerTotal, [TIE] = msg.TieTotal}
  for area, total in pairs(totals) do
    self.areas[area].total:setString(ui.formatGold(total or 0))
  end
end

function DragonTigerView:onDeskInfo(_, msg)
  self:onTrend(nil, msg)
end

function DragonTigerView:onPlayingInfo(_, msg)
  local state = tonumber(msg.State) or 0
  if state == BETTING and self.state ~= BETTING then self:newRound(msg) end
  self.state = state
  self.clock:setString(state == BETTING and tostring(msg.Seconds or "") or "")
  if state == BETTING then
    self.status:setString(S("place_bets"))
  elseif state == DEALING then
    self.status:setString(S("dealing"))
  end
  self:showTotals(msg)
end

function DragonTigerView:newRound(msg)
  for _, chip in ipairs(self.chipsOnTable) do chip:removeFromParent() end
  self.chipsOnTable = {}
  self.myBets = {0, 0, 0}
  for _, area in pairs(self.areas) do
    area.glow:stopAllActions()
    area.glow:setVisible(false)
    area.mine:setString("")
  end
  for _, c in pairs(self.cards) do
    c.front:setVisible(false)
    c.back:setVisible(true)
    c.back:setScale(1)
  end
  self.banner = ResultBanner.close(self.banner)
  gt.log("Dragon Tiger: round", tostring(msg.RoundNo), "open for bets")
  gt.soundEngine:playEffect("lhd/start_betting")
end

function DragonTigerView:onBetAck(_, msg)
  if tonumber(msg.Ret) ~= 0 then
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[tonumber(msg.Ret)] or S("bet_refused"))
    return
  end
  local area = tonumber(msg.Area)
  self.myBets[area] = (self.myBets[area] or 0) + (tonumber(msg.Gold) or 0)
  self.areas[area].mine:setString(ui.formatGold(self.myBets[area]))
  self.gold:setString(ui.formatGold(msg.NewGold))
end

-- Each card turns over: the back narrows to nothing, the face widens.
function DragonTigerView:onCards(_, msg)
  local faces = {[DRAGON] = {msg.DragonRank, msg.DragonSuit}, [TIGER] = {msg.TigerRank, msg.TigerSuit}}
  local delay = 0
  for side, face in pairs(faces) do
    local c = self.cards[side]
    local rank, suit = tonumber(face[1]) or 1, SUITS[tonumber(face[2]) or 0] or "spade"
    c.rank:setString(RANKS[rank] or "?")
    c.rank:setTextColor((suit == "heart" or suit == "diamond") and {r = 210, g = 30, b = 40} or {r = 30, g = 30, b = 40})
    c.suit:setTexture("lhd/img/suit_" .. suit .. ".png")
    c.back:runAction(felt.Sequence.create({
      felt.DelayTime.create(delay), felt.ScaleTo.create(0.15, 0, 1),
      felt.CallFunc.create(function()
        c.back:setVisible(false)
        c.front:setVisible(true)
        c.front:setScale(0, 1)
        c.front:runAction(felt.ScaleTo.create(0.15, 1, 1))
      end)}))
    delay = delay + 0.5
  end
  gt.soundEngine:playEffect("lhd/fanpai_lhd")
end

function DragonTigerView:onResult(_, msg)
  local winner = tonumber(msg.Winner) or 0
  local area = self.areas[winner]
  if area then
    area.glow:setVisible(true)
    area.glow:runAction(felt.RepeatForever.create(felt.Sequence.create({felt.FadeOut.create(0.4), felt.FadeIn.create(0.4)})))
  end
  local win = tonumber(msg.WinGold) or 0
  self.banner = ResultBanner.show(self.scene, "DragonTigerResult", gt.winSize.height / 2,
                                  ({S("dragon_wins"), S("tiger_wins"), S("tie_wins")})[winner] or "",
                                  win > 0 and (S("you_win") .. ui.formatGold(win)) or (S("round") .. tostring(msg.RoundNo or "")))
  self.gold:setString(ui.formatGold(msg.NewGold))
  self.status:setString("")
  self.clock:setString("")
  gt.soundEngine:playEffect(win > 0 and "lhd/victory" or "lhd/failure")
  gt.log("Dragon Tiger: round", tostring(msg.RoundNo), "won by", tostring(winner), "win", tostring(win))
  dev.later(self.scene, 2.5, function() self.scene:leave() end)
end

function DragonTigerView:onTrend(_, msg)
  for _, dot in ipairs(self.trendDots) do dot:removeFromParent() end
  self.trendDots = {}
  local names = {"dot_dragon", "dot_tiger", "dot_tie"}
  local trend = msg.Trend or {}
  local first = math.max(1, #trend - TREND_LENGTH + 1)
  for i = first, #trend do
    local name = names[tonumber(trend[i])]
    if name then
      self.trendDots[#self.trendDots + 1] = ui.sprite(self.road, "lhd/img/" .. name .. ".png", 22 + (i - first) * 31, 22)
    end
  end
end

function DragonTigerView:onGold(_, msg)
  if type(msg) == "table" and msg.NewGold then self.gold:setString(ui.formatGold(msg.NewGold)) end
end

-- The guided tour of a development run: a bet on each side, then the
-- result, then back to the lobby (see onResult).
function DragonTigerView:tour()
  dev.later(self.scene, 1.2, function() self:selectChip(3); self:bet(DRAGON) end)
  dev.later(self.scene, 1.8, function() self:selectChip(2); self:bet(TIGER) end)
end

return DragonTigerView
