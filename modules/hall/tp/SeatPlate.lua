-- A player's place at a card table: the plate with his avatar, name and
-- chips, the glow and clock of his turn, the line that says his last move,
-- and his face-down cards beside the plate, towards the middle (the
-- player's own large).
local ui = require("common.ui")
local Cards = require("tp.Cards")

local SeatPlate = {}

-- `info` is a seat of the table messages (SeatNo, UserID, NickName,
-- HeaderURL); `icons` the scene's avatar manager.
function SeatPlate.create(parent, icons, info, x, y, cardCount, mine)
  local plate = ui.sprite(parent, "tp/img/seat.png", x, y, 3)
  local glow = ui.sprite(parent, "tp/img/seat_turn.png", x, y, 2)
  glow:setVisible(false)
  local head = ui.sprite(plate, gt.getDefaultHeadPath(), 44, 46, 1)
  head:setScale(0.6)
  icons:attach(head, tonumber(info.UserID) or 0, tostring(info.HeaderURL or ""))
  local seat = {
    no = tonumber(info.SeatNo), plate = plate, glow = glow, mine = mine,
    name = ui.label(plate, tostring(info.NickName or ""), 20, 88, 62, ui.WHITE, 0),
    gold = ui.label(plate, "", 20, 88, 32, ui.GOLD, 0),
    move = ui.outlined(parent, "", 22, x, y - 64, ui.WHITE, 0.5, 4),
    clock = ui.outlined(plate, "", 30, 100, 112, ui.GOLD, 0.5, 2),
    cards = {},
  }
  local scale, cx, cy, gap = 0.45, x + 135, y, 40
  if x > gt.winSize.width / 2 + 10 then cx = x - 135 - (cardCount - 1) * gap end
  if mine then scale, cx, cy, gap = 0.75, x + 170, y + 30, 70 end
  for k = 1, cardCount do
    seat.cards[k] = Cards.slot(parent, cx + (k - 1) * gap, cy, scale, 3 + k)
    seat.cards[k].back:setVisible(false)
  end
  return seat
end

function SeatPlate.remove(seat)
  for _, node in ipairs({seat.plate, seat.glow, seat.move}) do node:removeFromParent() end
  for _, c in ipairs(seat.cards) do
    c.back:removeFromParent()
    c.front:removeFromParent()
  end
end

return SeatPlate
