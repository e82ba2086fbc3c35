-- What the battle tables (Dragon Tiger, Poker War) share: three betting
-- areas, the chip selector, the player's gold, the round's state line and
-- the trend road. A view class inherits these methods and keeps its own
-- cards, messages and texts.
local ui = require("common.ui")
local ResultBanner = require("lhd.ResultBanner")
local dev = require("common.dev")
local TableNet = require("hall.TableNet")
local S = require("common.strings").get

local BettingTable = {}
BettingTable.__index = BettingTable

BettingTable.BETTING, BettingTable.DEALING = 1, 2
local CHIPS = {10, 50, 100, 500, 1000}
local TREND_LENGTH = 20

-- The state every battle view starts from.
function BettingTable.fields(scene)
  return {scene = scene, chip = 3, state = 0, myBets = {0, 0, 0}, chipsOnTable = {}}
end

-- areaSpec: {{area id, image, x}, ...}, all at height y.
function BettingTable:buildAreas(areaSpec, y)
  self.areas = {}
  for _, a in ipairs(areaSpec) do
    local area = ui.button(self.scene, a[2], a[3], y, function() self:bet(a[1]) end)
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
end

-- The chip selector and the player's gold along the bottom edge.
function BettingTable:buildChipsAndGold()
  local w = gt.winSize.width
  self.chipButtons = {}
  for i, value in ipairs(CHIPS) do
    local x = w / 2 - 60 + (i - 3) * 104
    self.chipButtons[i] = ui.button(self.scene, "lhd/img/chip_" .. value .. ".png", x, 70,
                                    function() self:selectChip(i) end)
  end
  self.chipRing = ui.sprite(self.scene, "lhd/img/chip_sel.png", 0, 70, 3)
  self:selectChip(self.chip)

  ui.sprite(self.scene, "lmain/img/coin_bar.png", 190, 70)
  ui.sprite(self.scene, "lmain/img/coin.png", 66, 70, 1)
  self.gold = ui.outlined(self.scene, ui.formatGold(gt.userInfo and gt.userInfo.GoldCoin or gt.totalGold), 30,
                          100, 72, ui.GOLD, 0)
end

function BettingTable:listen(events)
  for key, handler in pairs(events) do gt.registerEventListener(TableNet.msgEvent(key), self, handler) end
end

function BettingTable:destroy()
  gt.removeTargetAllEventListener(self)
end

function BettingTable:selectChip(i)
  self.chip = i
  self.chipRing:setPositionX(self.chipButtons[i]:getPositionX())
end

-- The selected chip on `area`, sent with `send(body)`; refused outside the
-- betting time.
function BettingTable:placeBet(area, send)
  if self.state ~= BettingTable.BETTING then
    gt.Messageage(S("bet_refused"))
    return
  end
  local amount = CHIPS[self.chip]
  send({UserID = TableNet.userId(), Area = area, Gold = amount})
  self:flyChip(area, amount)
end

-- A chip from the selector to a spot in the area; cleared with the round.
function BettingTable:flyChip(area, amount)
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

function BettingTable:onDeskInfo(_, msg)
  self:onTrend(nil, msg)
end

-- The round's state, clock and totals; a new betting time starts a round.
function BettingTable:showPlaying(msg, totals)
  local state = tonumber(msg.State) or 0
  if state == BettingTable.BETTING and self.state ~= BettingTable.BETTING then self:newRound(msg) end
  self.state = state
  self.clock:setString(state == BettingTable.BETTING and tostring(msg.Seconds or "") or "")
  if state == BettingTable.BETTING then
    self.status:setString(S("place_bets"))
  elseif state == BettingTable.DEALING then
    self.status:setString(S("dealing"))
  end
  for area, total in pairs(totals) do self.areas[area].total:setString(ui.formatGold(total or 0)) end
end

-- Chips, bets, glows and the banner of the last round go.
function BettingTable:clearRound()
  for _, chip in ipairs(self.chipsOnTable) do chip:removeFromParent() end
  self.chipsOnTable = {}
  self.myBets = {0, 0, 0}
  for _, area in pairs(self.areas) do
    area.glow:stopAllActions()
    area.glow:setVisible(false)
    area.mine:setString("")
  end
  self.banner = ResultBanner.close(self.banner)
end

function BettingTable:onBetAck(_, msg)
  if tonumber(msg.Ret) ~= 0 then
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[tonumber(msg.Ret)] or S("bet_refused"))
    return
  end
  local area = tonumber(msg.Area)
  self.myBets[area] = (self.myBets[area] or 0) + (tonumber(msg.Gold) or 0)
  self.areas[area].mine:setString(ui.formatGold(self.myBets[area]))
  self.gold:setString(ui.formatGold(msg.NewGold))
end

-- The winning area blinks (unless the winner is `banner.noGlowFor`), the
-- banner names the winner and the winnings, and the table goes back to the
-- lobby a little later.
function BettingTable:showResult(msg, banner)
  local winner = tonumber(msg.Winner) or 0
  local area = self.areas[winner]
  if area and winner ~= banner.noGlowFor then
    area.glow:setVisible(true)
    area.glow:runAction(felt.RepeatForever.create(felt.Sequence.create({felt.FadeOut.create(0.4),
                                                                        felt.FadeIn.create(0.4)})))
  end
  local win = tonumber(msg.WinGold) or 0
  self.banner = ResultBanner.show(self.scene, banner.name, banner.y, banner.titles[winner] or "",
                                  win > 0 and (S("you_win") .. ui.formatGold(win)) or
                                    (S("round") .. tostring(msg.RoundNo or "")))
  self.gold:setString(ui.formatGold(msg.NewGold))
  self.status:setString("")
  self.clock:setString("")
  gt.soundEngine:playEffect(win > 0 and "lhd/victory" or "lhd/failure")
  gt.log(banner.game .. ": round", tostring(msg.RoundNo), "won by", tostring(winner), "win", tostring(win))
  dev.later(self.scene, 2.5, function() self.scene:leave() end)
end

-- The last rounds' winners as dots on the road, `dots[winner]` naming each
-- image.
function BettingTable:showTrend(trend, dots)
  for _, dot in ipairs(self.trendDots) do dot:removeFromParent() end
  self.trendDots = {}
  trend = TableNet.list(trend)
  local first = math.max(1, #trend - TREND_LENGTH + 1)
  for i = first, #trend do
    local image = dots[tonumber(trend[i])]
    if image then self.trendDots[#self.trendDots + 1] = ui.sprite(self.road, image, 22 + (i - first) * 31, 22) end
  end
end

return BettingTable
