-- The Poker War table: bets on red, lucky or black while the clock runs,
-- three cards each for red and black ranked as Teen Patti hands, the winner
-- and the payout, the trend of the last rounds. The dev server deals; every
-- change arrives as a push.
local ui = require("common.ui")
local BettingTable = require("lhd.BettingTable")
local dev = require("common.dev")
local Cards = require("tp.Cards")
local TableNet = require("hall.TableNet")

local PokerWarView = setmetatable({}, BettingTable)
PokerWarView.__index = PokerWarView

local RED, BLACK, LUCKY = 1, 2, 3
local TIE = 3
local HANDS = {"HIGH CARD", "PAIR", "COLOUR", "SEQUENCE", "PURE SEQUENCE", "TRAIL"}

function PokerWarView.create(scene)
  local self = setmetatable(BettingTable.fields(scene), PokerWarView)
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

  self:buildAreas({{RED, "pw/img/area_red.png", w / 2 - 370}, {LUCKY, "pw/img/area_lucky.png", w / 2},
                   {BLACK, "pw/img/area_black.png", w / 2 + 370}}, 270)
  self:buildChipsAndGold()
  self:listen({
    PushPokerWarAssetInfo = self.onAsset, PushPokerWarDeskInfo = self.onDeskInfo,
    PushPokerWarPlayingInfo = self.onPlayingInfo, PokerWarSrvBetAck = self.onBetAck,
    PushPokerWarGameCard = self.onCards, PushPokerWarGameResult = self.onResult, PushPokerWarTrend = self.onTrend,
  })
  self:tour()
  return self
end

function PokerWarView:bet(area)
  self:placeBet(area, function(body) NetManager:getInstance():sendReqPokerWarBet(body) end)
end

function PokerWarView:onAsset(_, msg)
  self.gold:setString(ui.formatGold(msg.Gold))
end

function PokerWarView:onPlayingInfo(_, msg)
  self:showPlaying(msg, {[RED] = msg.RedTotal, [BLACK] = msg.BlackTotal, [LUCKY] = msg.LuckyTotal})
end

function PokerWarView:newRound(msg)
  self:clearRound()
  for _, hand in pairs(self.hands) do
    hand.kind:setString("")
    for _, c in ipairs(hand.cards) do Cards.deal(c, 0) end
  end
  gt.log("Poker War: round", tostring(msg.RoundNo), "open for bets")
end

function PokerWarView:onCards(_, msg)
  local delay = 0
  for side, cards in pairs({[RED] = msg.RedCards, [BLACK] = msg.BlackCards}) do
    for k, code in ipairs(TableNet.list(cards)) do
      Cards.turn(self.hands[side].cards[k], code, delay)
      delay = delay + 0.2
    end
  end
  self.hands[RED].kind:setString(HANDS[tonumber(msg.RedKind)] or "")
  self.hands[BLACK].kind:setString(HANDS[tonumber(msg.BlackKind)] or "")
  gt.soundEngine:playEffect("lhd/fanpai_lhd")
end

-- A winner of 3 means equal hands, not the lucky area: no area lights up.
function PokerWarView:onResult(_, msg)
  self:showResult(msg, {game = "Poker War", name = "PokerWarResult", y = gt.winSize.height / 2 + 20,
                        titles = {"RED WINS", "BLACK WINS", "EQUAL HANDS"}, noGlowFor = TIE})
end

function PokerWarView:onTrend(_, msg)
  self:showTrend(msg.Trend, {"pw/img/dot_red.png", "pw/img/dot_black.png", "pw/img/dot_tie.png"})
end

-- The guided tour of a development run: a bet on red and one on lucky, then
-- the result, then back to the lobby (see onResult).
function PokerWarView:tour()
  dev.later(self.scene, 1.0, function() self:selectChip(3); self:bet(RED) end)
  dev.later(self.scene, 1.5, function() self:selectChip(1); self:bet(LUCKY) end)
end

return PokerWarView
