-- Playing cards on a table: a slot holds a card's back and face; the table
-- messages name a card as suit * 16 + rank (rank 1 ace to 13 king; suit 0
-- spade, 1 heart, 2 club, 3 diamond), and rummy's printed joker as 64.
local ui = require("common.ui")

local Cards = {}

local RANKS = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"}
local SUITS = {[0] = "spade", "heart", "club", "diamond"}
local RED = {r = 210, g = 30, b = 40}
local INK = {r = 30, g = 30, b = 40}

function Cards.slot(parent, x, y, scale, z)
  local back = ui.sprite(parent, "lhd/img/card_back.png", x, y, z)
  local front = ui.sprite(parent, "lhd/img/card_front.png", x, y, z)
  back:setScale(scale)
  front:setScale(scale)
  front:setVisible(false)
  local rank = ui.label(front, "", 40, 26, 128, INK, 0.5)
  local suit = ui.sprite(front, "lhd/img/suit_spade.png", 55, 66)
  return {back = back, front = front, rank = rank, suit = suit, scale = scale}
end

local PRINTED_JOKER = 64

-- A card's face for `code`; false when the code names no card.
function Cards.setFace(slot, code)
  code = tonumber(code) or 0
  slot.suit:setVisible(code ~= PRINTED_JOKER)
  if code == PRINTED_JOKER then
    slot.rank:setString("JK")
    slot.rank:setTextColor(RED)
    return true
  end
  local rank, suit = RANKS[code % 16], SUITS[code // 16]
  if not rank or not suit then return false end
  slot.rank:setString(rank)
  slot.rank:setTextColor((suit == "heart" or suit == "diamond") and RED or INK)
  slot.suit:setTexture("lhd/img/suit_" .. suit .. ".png")
  return true
end

-- Face down, popping in after `delay`.
function Cards.deal(slot, delay)
  slot.front:setVisible(false)
  slot.back:setVisible(true)
  slot.back:setOpacity(255)
  slot.back:setScale(slot.scale)
  ui.popIn(slot.back, delay)
end

-- Turns the card over to `code`: the back narrows to nothing, the face widens.
function Cards.turn(slot, code, delay)
  if not slot or not Cards.setFace(slot, code) or slot.front:isVisible() then return end
  slot.back:stopAllActions()
  slot.back:runAction(felt.Sequence.create({
    felt.DelayTime.create(delay or 0), felt.ScaleTo.create(0.12, 0, slot.scale),
    felt.CallFunc.create(function()
      slot.back:setVisible(false)
      slot.front:setVisible(true)
      slot.front:setScale(0, slot.scale)
      slot.front:runAction(felt.ScaleTo.create(0.12, slot.scale, slot.scale))
    end)}))
end

-- A packed hand: the backs dimmed.
function Cards.fold(slot)
  slot.back:setOpacity(110)
end

return Cards
