-- The Poker War table: bets on red, lucky or black while the clock runs,
-- three cards each for red and black ranked as Teen Patti hands, the winner
-- and the payout, the trend of the last rounds. The dev server deals; every
-- change arrives as a push.
local ui = require("common.ui")
local ResultBanner = require("lhd.ResultBanner")
local dev = require("common.dev")
local S = require("common.strings").get
local Cards = require("tp.Cards")

local PokerWarView = {}
PokerWarView.__index = PokerWarView

local RED, BLACK, LUCKY = 1, 2, 3
local TIE = 3
local BETTING, DEALING = 1, 2
local CHIPS = {10, 50, 100, 500, 1000}
local HANDS = {"HIGH CARD", "PAIR", "COLOUR", "SEQUENCE", "PURE SEQUENCE", "TRAIL"}
local TREND_LENGTH = 20

local function msgEvent(key)
  return (NetManager.MsgEvents and NetManager.MsgEvents[key]) or key
end

local function userId()
  return gt.userInfo and gt.userInfo.UserID or 0
end

local function list(t)
  return type(t) == "table" and t or {}
end

function PokerWarView.create(scene)
  local self = setmetatable({scene = scene, chip = 3, state = 0, myBets = {0, 0, 0}, chipsOnTable = {}}, PokerWarView)
  local w, h = gt.winSize.width, gt.winSize.height
  ui.sprite(scene, "pw/img/table_bg.png", w / 2, h / 2, -1)
  ui.button(scene, "lhd/img/btn_back.png", 56, h - 52, function() scene:leave() end)
  ui.outlined(scene, "POKER WAR", 30, 110, h - 52, ui.GOLD, 0)
  self.road = ui.sprite(scene, "lhd/img/road_bg.png", w / 2 + 120, h - 48)
  self.trendDots = {}

  self.hands = {}
  for side, x in pairs({[RED] = w / 2 - 330, [BLACK] = w / 2 + 200}) do
    local hand = {cards = {}}
    for k = 1, 3 do hand.cards[k] = Cards.slot(scene, x + (k - 1) * 66, h - 200, 0.6, 2 + k) end
    hand.kind = ui.outlined(scene, "", 24, x + 66, h - 275, ui.GOLD)
    self.hands[side] = hand
  end
  ui.outlined(scene, "RED", 30, w / 2 - 264, h - 110, {r = 250, g = 110, b = 110})
  ui.outlined(scene, "BLACK", 30, w / 2 + 266, h - 110, ui.WHITE)
  local clock = ui.sprite(scene, "lhd/img/clock.png", w / 2, h - 200)
  self.clock = ui.outlined(clock, "", 44, 55, 57, ui.WHITE)
  self.status = ui.outlined(scene, "", 28, w / 2, h - 300, ui.WHITE)

  self.areas = {}
  local areaSpec = {{RED, "pw/img/area_red.png", w / 2 - 370}, {LUCKY, "pw/img/area_lucky.png", w / 2},
                    {BLACK, "pw/img/area_black.png", w / 2 + 370}}
  for _, a in ipairs(areaSpec) do
    local area = ui.button(scene, a[2], a[3], 270, function() self:bet(a[1]) end)
    local size = area:getContentSize()
    local glow = ui.sprite(area, "lhd/img/area_glow.png", size.width / 2, size.height / 2, -1)
    glow:setScale(size.width / 400, size.height / 230)
    glow:setVisible(false)
    self.areas[a[1]] = {
      node = area, glow = glow,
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
    PushPokerWarAssetInfo = self.onAsset, PushPokerWarDeskInfo = self.onDeskInfo,
    PushPokerWarPlayingInfo = self.onPlayingInfo, PokerWarSrvBetAck = self.onBetAck,
    PushPokerWarGameCard = self.onCards, PushPokerWarGameResult = self.onResult, PushPokerWarTrend = self.onTrend,
  }
  for key, handler in pairs(events) do gt.registerEventListener(msgEvent(key), self, handler) end
  self:tour()
  return self
end

function PokerWarView:destroy()
  gt.removeTargetAllEventListener(self)
end

function PokerWarView:selectChip(i)
  self.chip = i
  self.chipRing:setPositionX(self.chipButtons[i]:getPositionX())
end

function PokerWarView:bet(area)
  if self.state ~= BETTING then
    gt.Messageage(S("bet_refused"))
    return
  end
  local amount = CHIPS[self.chip]
  NetManager:getInstance():sendReqPokerWarBet({UserID = userId(), Area = area, Gold = amount})
  local from, target = self.chipButtons[self.chip], self.areas[area].node
  local chip = ui.sprite(self.scene, "lhd/img/chip_" .. amount .. ".png", from:getPositionX(), from:getPositionY(), 4)
  chip:setScale(0.5)
  chip:runAction(felt.EaseBackOut.create(felt.MoveTo.create(0.35, target:getPositionX() + math.random(-90, 90),
                                                             target:getPositionY() + math.random(-40, 30))))
  self.chipsOnTable[#self.chipsOnTable + 1] = chip
  gt.soundEngine:playEffect("poker/chouma_01")
end

function PokerWarView:onAsset(_, msg)
  self.gold:setString(ui.formatGold(msg.Gold))
end

function PokerWarView:onDeskInfo(_, msg)
  self:onTrend(nil, msg)
end

function PokerWarView:onPlayingInfo(_, msg)
  local state = tonumber(msg.State) or 0
  if state == BETTING and self.state ~= BETTING then self:newRound(msg) end
  self.state = state
  self.clock:setString(state == BETTING and tostring(msg.Seconds or "") or "")
  if state == BETTING then
    self.status:setString(S("place_bets"))
  elseif state == DEALING then
    self.status:setString(S("dealing"))
  end
  local totals = {[RED] = msg.RedTotal, [BLACK] = msg.BlackTotal, [LUCKY] = msg.LuckyTotal}
  for area, total in pairs(totals) do self.areas[area].total:setString(ui.formatGold(total or 0)) end
end

function PokerWarView:newRound(msg)
  for _, chip in ipairs(self.chipsOnTable) do chip:removeFromParent() end
  self.chipsOnTable = {}
  self.myBets = {0, 0, 0}
  for _, area in pairs(self.areas) do
    area.glow:stopAllActions()
    area.glow:setVisible(false)
    area.mine:setString("")
  end
  for _, hand in pairs(self.hands) do
    hand.kind:setString("")
    for _, c in ipairs(hand.cards) do Cards.deal(c, 0) end
  end
  self.banner = ResultBanner.close(self.banner)
  gt.log("Poker War: round", tostring(msg.RoundNo), "open for bets")
end

function PokerWarView:onBetAck(_, msg)
  if tonumber(msg.Ret) ~= 0 then
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[tonumber(msg.Ret)] or S("bet_refused"))
    return
  end
  local area = tonumber(msg.Area)
  self.myBets[area] = (self.myBets[area] or 0) + (tonumber(msg.Gold) or 0)
  self.areas[area].mine:setString(ui.formatGold(self.myBets[area]))
  self.gold:setString(ui.formatGold(msg.NewGold))
end

function PokerWarView:onCards(_, msg)
  local delay = 0
  for side, cards in pairs({[RED] = msg.RedCards, [BLACK] = msg.BlackCards}) do
    for k, code in ipairs(list(cards)) do
      Cards.turn(self.hands[side].cards[k], code, delay)
      delay = delay + 0.2
    end
  end
  self.hands[RED].kind:setString(HANDS[tonumber(msg.RedKind)] or "")
  self.hands[BLACK].kind:setString(HANDS[tonumber(msg.BlackKind)] or "")
  gt.soundEngine:playEffect("lhd/fanpai_lhd")
end

function PokerWarView:onResult(_, msg)
  local winner = tonumber(msg.Winner) or 0
  local area = winner ~= TIE and self.areas[winner]
  if area then
    area.glow:setVisible(true)
    area.glow:runAction(felt.RepeatForever.create(felt.Sequence.create({felt.FadeOut.create(0.4), felt.FadeIn.create(0.4)})))
  end
  local win = tonumber(msg.WinGold) or 0
  self.banner = ResultBanner.show(self.scene, "PokerWarResult", gt.winSize.height / 2 + 20,
                                  ({"RED WINS", "BLACK WINS", "EQUAL HANDS"})[winner] or "",
                                  win > 0 and (S("you_win") .. ui.formatGold(win)) or (S("round") .. tostring(msg.RoundNo or "")))
  self.gold:setString(ui.formatGold(msg.NewGold))
  self.status:setString("")
  self.clock:setString("")
  gt.soundEngine:playEffect(win > 0 and "lhd/victory" or "lhd/failure")
  gt.log("Poker War: round", tostring(msg.RoundNo), "won by", tostring(winner), "win", tostring(win))
  dev.later(self.scene, 2.5, function() self.scene:leave() end)
end

function PokerWarView:onTrend(_, msg)
  for _, dot in ipairs(self.trendDots) do dot:removeFromParent() end
  self.trendDots = {}
  local names = {"dot_red", "dot_black", "dot_tie"}
  local trend = list(msg.Trend)
  local first = math.max(1, #trend - TREND_LENGTH + 1)
  for i = first, #trend do
    local name = names[tonumber(trend[i])]
    if name then
      self.trendDots[#self.trendDots + 1] = ui.sprite(self.road, "pw/img/" .. name .. ".png", 22 + (i - first) * 31, 22)
    end
  end
end

-- The guided tour of a development run: a bet on red and one on lucky, then
-- the result, then back to the lobby (see onResult).
function PokerWarView:tour()
  dev.later(self.scene, 1.0, function() self:selectChip(3); self:bet(RED) end)
  dev.later(self.scene, 1.5, function() self:selectChip(1); self:bet(LUCKY) end)
end

return PokerWarView
