-- The Dragon Tiger table: bets on dragon, tie or tiger while the clock
-- runs, one card each side, the winner and the payout, the trend of the
-- last rounds. The dev server deals; every change arrives as a push.
local ui = require("common.ui")
local BettingTable = require("lhd.BettingTable")
local dev = require("common.dev")
local S = require("common.strings").get

local DragonTigerView = setmetatable({}, BettingTable)
DragonTigerView.__index = DragonTigerView

local DRAGON, TIGER, TIE = 1, 2, 3
local RANKS = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"}
local SUITS = {[0] = "spade", "heart", "club", "diamond"}

function DragonTigerView.create(scene, enterMsg)
  local self = setmetatable(BettingTable.fields(scene), DragonTigerView)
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

  self:buildAreas({{DRAGON, "lhd/img/area_dragon.png", w / 2 - 370}, {TIE, "lhd/img/area_tie.png", w / 2},
                   {TIGER, "lhd/img/area_tiger.png", w / 2 + 370}}, 290)
  self:buildChipsAndGold()
  self:listen({
    PushBigBattleAssetInfo = self.onAsset, PushBigBattleDeskInfo = self.onDeskInfo,
    PushBigBattlePlayingInfo = self.onPlayingInfo,
    BigBattleBetAck = self.onBetAck, PushBigBattleGameCard = self.onCards,
    PushBigBattleGameResult = self.onResult, PushBigBattleTrend = self.onTrend,
  })
  gt.registerEventListener(NetManager.UI_MsgEvents and NetManager.UI_MsgEvents.PushGoldChange or "UI_PushGoldChange",
                           self, self.onGold)
  self:tour()
  return self
end

function DragonTigerView:cardSlot(x, y)
  local back = ui.sprite(self.scene, "lhd/img/card_back.png", x, y, 2)
  local front = ui.sprite(self.scene, "lhd/img/card_front.png", x, y, 2)
  front:setVisible(false)
  local rank = ui.label(front, "", 40, 26, 128, ui.WHITE, 0.5)
  local suit = ui.sprite(front, "lhd/img/suit_spade.png", 55, 66)
  return {back = back, front = front, rank = rank, suit = suit}
end

function DragonTigerView:bet(area)
  self:placeBet(area, function(body) NetManager:getInstance():sendReqBet(body) end)
end

function DragonTigerView:onPlayingInfo(_, msg)
  self:showPlaying(msg, {[DRAGON] = msg.DragonTotal, [TIGER] = msg.TigerTotal, [TIE] = msg.TieTotal})
end

function DragonTigerView:newRound(msg)
  self:clearRound()
  for _, c in pairs(self.cards) do
    c.front:setVisible(false)
    c.back:setVisible(true)
    c.back:setScale(1)
  end
  gt.log("Dragon Tiger: round", tostring(msg.RoundNo), "open for bets")
  gt.soundEngine:playEffect("lhd/start_betting")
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
  self:showResult(msg, {game = "Dragon Tiger", name = "DragonTigerResult", y = gt.winSize.height / 2,
                        titles = {S("dragon_wins"), S("tiger_wins"), S("tie_wins")}})
end

function DragonTigerView:onTrend(_, msg)
  self:showTrend(msg.Trend, {"lhd/img/dot_dragon.png", "lhd/img/dot_tiger.png", "lhd/img/dot_tie.png"})
end

function DragonTigerView:onAsset(_, msg)
  self.gold:setString(ui.formatGold(msg.Gold))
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
