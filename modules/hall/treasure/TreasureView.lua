-- The treasure draw: the rooms as tabs, the chosen room's period with its
-- prize, ticket price, tickets sold and clock, buttons to buy tickets, the
-- player's ticket numbers, the first and last buyers' heads, and the past
-- draws; the draw itself as a banner. The dev server runs the periods.
local ui = require("common.ui")
local ResultBanner = require("lhd.ResultBanner")
local dev = require("common.dev")
local TableNet = require("hall.TableNet")

local TreasureView = {}
TreasureView.__index = TreasureView

local HEADS = 5

local msgEvent, userId, list, net = TableNet.msgEvent, TableNet.userId, TableNet.list, TableNet.net

function TreasureView.create(scene)
  local self = setmetatable({scene = scene, room = 1, tabs = {}, heads = {}, rows = {}}, TreasureView)
  local w, h = gt.winSize.width, gt.winSize.height
  ui.sprite(scene, "treasure/img/bg.png", w / 2, h / 2, -1)
  ui.button(scene, "lhd/img/btn_back.png", 56, h - 52, function() scene:leave() end)
  ui.outlined(scene, "TREASURE DRAW", 30, 110, h - 52, ui.GOLD, 0)

  local card = ui.sprite(scene, "treasure/img/card.png", w / 2 - 170, h / 2 - 10)
  self.title = ui.outlined(card, "", 32, 320, 400, ui.GOLD)
  self.period = ui.label(card, "", 22, 320, 362, ui.DIM)
  ui.sprite(card, "treasure/img/chest.png", 320, 270)
  self.prize = ui.outlined(card, "", 40, 320, 170, ui.GOLD)
  self.price = ui.label(card, "", 24, 320, 130, ui.WHITE)
  self.bar = ui.sprite(card, "treasure/img/bar_fill.png", 90, 92)
  self.bar:setAnchorPoint(0, 0.5)
  self.sold = ui.label(card, "", 22, 320, 92, ui.WHITE, 0.5, 3)
  self.clock = ui.outlined(card, "", 26, 320, 50, ui.WHITE)
  self.mine = ui.label(card, "", 20, 320, 18, ui.GREEN)

  for i, count in ipairs({1, 5}) do
    ui.button(scene, "tp/img/btn_green.png", w / 2 - 290 + (i - 1) * 240, 60, function() self:buy(count) end,
              "BUY " .. count, 26)
  end

  ui.outlined(scene, "FIRST BUYERS", 22, w - 300, h - 120, ui.GOLD)
  ui.outlined(scene, "PAST DRAWS", 22, w - 300, h / 2 - 20, ui.GOLD)
  self.icons = IconDownLoadManager.create()
  scene:addChild(self.icons)

  local events = {
    PushProductList = self.onRooms, QueryLotteryAck = self.onPeriod, ByTicketAck = self.onBought,
    TickNumberAck = self.onNumbers, CurrentParticipationAck = self.onParticipants,
    PlayerParticipationAck = self.onMyRecords, PastRecordsAck = self.onPastRecords,
    PushResultTimeout = self.onDrawing, PushResult = self.onResult, PushCurrentHeadInfo = self.onHeads,
  }
  for key, handler in pairs(events) do gt.registerEventListener(msgEvent(key), self, handler) end
  scene:schedule(function() self:countDown() end, 1)
  return self
end

function TreasureView:destroy()
  gt.removeTargetAllEventListener(self)
end

function TreasureView:ask(sender)
  net()[sender](net(), {UserID = userId(), ProductID = self.room})
end

-- Everything about the chosen room, asked again.
function TreasureView:refresh()
  self:ask("sendReqQueryLottery")
  self:ask("sendReqTickNumber")
  self:ask("sendReqCurrentParticipation")
  self:ask("sendReqPastRecords")
end

function TreasureView:onRooms(_, msg)
  local w, h = gt.winSize.width, gt.winSize.height
  for i, room in ipairs(list(msg.Rooms)) do
    local id = tonumber(room.ProductID)
    if not self.tabs[id] then
      local tab = ui.button(self.scene, "tp/img/btn_blue.png", w / 2 - 300 + (i - 1) * 190, h - 130,
                            function() self:choose(id) end, tostring(room.Name), 20)
      tab:setScale(0.9)
      self.tabs[id] = tab
    end
  end
  if not self.asked then
    self.asked = true
    self:refresh()
    self:ask("sendReqPlayerParticipation")
    self:tour()
  end
end

function TreasureView:choose(id)
  self.room = id
  self:refresh()
end

function TreasureView:onPeriod(_, msg)
  if tonumber(msg.Ret) ~= 0 or tonumber(msg.ProductID) ~= self.room then return end
  self.title:setString(self.tabs[self.room] and ({"SILVER CHEST", "GOLD CHEST"})[self.room] or "")
  self.period:setString("Period " .. tostring(msg.Period))
  self.prize:setString(ui.formatGold(msg.Prize))
  self.price:setString("Ticket " .. ui.formatGold(msg.TicketPrice))
  local sold, total = tonumber(msg.Sold) or 0, math.max(1, tonumber(msg.Tickets) or 1)
  self.bar:setScaleX(sold / total)
  self.sold:setString(sold .. " / " .. total .. " sold")
  self.left = tonumber(msg.Seconds) or 0
  self.clock:setString("Draw in " .. self.left .. " s")
  self.mine:setString(tonumber(msg.MyTickets or 0) > 0 and ("Your tickets: " .. msg.MyTickets) or "")
end

function TreasureView:countDown()
  if not self.left or self.left <= 0 then return end
  self.left = self.left - 1
  self.clock:setString("Draw in " .. self.left .. " s")
end

function TreasureView:buy(count)
  net():sendReqByTicket({UserID = userId(), ProductID = self.room, Count = count})
end

function TreasureView:onBought(_, msg)
  if tonumber(msg.Ret) ~= 0 then
    gt.Messageage(NetManager.ErrorCode and NetManager.ErrorCode[tonumber(msg.Ret)] or "Not now")
    return
  end
  gt.log("Treasure: bought", tostring(msg.Count), "tickets")
  self:refresh()
end

function TreasureView:onNumbers(_, msg)
  local numbers = {}
  for _, n in ipairs(list(msg.Numbers)) do numbers[#numbers + 1] = tostring(n) end
  if #numbers > 0 then self.mine:setString("Your numbers: " .. table.concat(numbers, ", ")) end
end

function TreasureView:onParticipants(_, msg)
  gt.log("Treasure:", tostring(#list(msg.Players)), "players in room", tostring(msg.ProductID))
end

function TreasureView:onMyRecords(_, msg)
  gt.log("Treasure: the player's past periods", tostring(#list(msg.Records)))
end

function TreasureView:onHeads(_, msg)
  if tonumber(msg.ProductID) ~= self.room then return end
  for _, node in ipairs(self.heads) do node:removeFromParent() end
  self.heads = {}
  local w, h = gt.winSize.width, gt.winSize.height
  for i, p in ipairs(list(msg.First)) do
    if i > HEADS then break end
    local x = w - 460 + (i - 1) * 80
    local head = ui.sprite(self.scene, gt.getDefaultHeadPath(), x, h - 190)
    head:setScale(0.5)
    self.icons:attach(head, tonumber(p.UserID) or 0, tostring(p.HeaderURL or ""))
    local name = ui.label(self.scene, tostring(p.NickName or ""), 16, x, h - 240, ui.WHITE)
    self.heads[#self.heads + 1] = head
    self.heads[#self.heads + 1] = name
  end
end

function TreasureView:onPastRecords(_, msg)
  for _, row in ipairs(self.rows) do row:removeFromParent() end
  self.rows = {}
  local w, h = gt.winSize.width, gt.winSize.height
  for i, r in ipairs(list(msg.Records)) do
    if i > 6 then break end
    local text = string.format("#%s  No. %s  %s  %s", tostring(r.Period), tostring(r.WinNumber),
                               tostring(r.WinnerName), ui.formatGold(r.Prize))
    self.rows[#self.rows + 1] = ui.label(self.scene, text, 20, w - 300, h / 2 - 60 - (i - 1) * 34, ui.WHITE)
  end
end

function TreasureView:onDrawing(_, msg)
  if tonumber(msg.ProductID) == self.room then self.clock:setString("Drawing...") end
end

function TreasureView:onResult(_, msg)
  if tonumber(msg.ProductID) ~= self.room then
    return
  end
  local mine = tonumber(msg.WinnerUserID) == tonumber(userId())
  ResultBanner.close(self.banner)
  self.banner = ResultBanner.show(self.scene, "TreasureResult", gt.winSize.height / 2,
                                  "No. " .. tostring(msg.WinNumber) .. " WINS",
                                  (mine and "You win " or (tostring(msg.WinnerName) .. " wins ")) .. ui.formatGold(msg.Prize))
  gt.log("Treasure: period", tostring(msg.Period), "number", tostring(msg.WinNumber), "won by",
         tostring(msg.WinnerName))
  self:refresh()
  self:ask("sendReqPlayerParticipation")
  dev.later(self.scene, 2.5, function() self.scene:leave() end)
end

-- The guided tour of a development run: five tickets, then the draw, then
-- back to the lobby (see onResult).
function TreasureView:tour()
  dev.later(self.scene, 1.0, function() self:buy(5) end)
end

return TreasureView
