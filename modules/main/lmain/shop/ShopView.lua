-- The shop: the six top-up amounts of the back end's configuration (with the
-- promotion's bonus while it runs), the pay channels, and the Razorpay
-- checkout for the chosen amount.
local ui = require("common.ui")
local S = require("common.strings").get

local ShopView = {}

-- Pay channels the example edition offers, by pay-type key of newPayIdList.
local CHANNELS = {{"razorpay", "Razorpay"}, {"upipay", "UPI"}, {"dockpay", "Paytm"}}

local function promotionRuns()
  local now = os.time() - (gt.timeDifference or 0)
  return (gt.shopActiveStartTime or 0) <= now and now <= (gt.shopActiveEndTime or 0)
end

-- create(): a node the caller adds to its parent (showShopView does).
function ShopView.create()
  local root = felt.Node.create()
  root:setName("ShopView")
  local w, h = gt.winSize.width, gt.winSize.height
  local mask = gt.createMaskLayer()
  root:addChild(mask)
  local panel = ui.sprite(mask, "lmain/shop/img/shop_bg.png", w / 2, h / 2)
  local size = panel:getContentSize()
  ui.outlined(panel, S("shop_title"), 34, size.width / 2, size.height - 31, ui.GOLD)
  ui.button(panel, "lmain/img/btn_close.png", size.width - 24, size.height - 24,
            function() gt.removePanelAnimation(panel, root) end)

  local channel = 1
  local tabs = {}
  ui.outlined(panel, S("pay_with"), 24, 60, size.height - 100, ui.DIM, 0)
  for i, c in ipairs(CHANNELS) do
    tabs[i] = ui.button(panel, i == channel and "lmain/shop/img/btn_pay_on.png" or "lmain/shop/img/btn_pay.png",
                        340 + (i - 1) * 240, size.height - 100, function()
      channel = i
      for j, tab in ipairs(tabs) do
        tab:loadTextureNormal(j == i and "lmain/shop/img/btn_pay_on.png" or "lmain/shop/img/btn_pay.png")
      end
    end, c[2], 26)
  end

  local costs = gt.shopCostList or {100, 500, 1000, 3000, 5000, 8000}
  local bonuses = gt.shopActiveAddList or {}
  local showBonus = promotionRuns()
  for i = 1, 6 do
    local col, row = (i - 1) % 3, (i - 1) // 3
    local x, y = 185 + col * 305, size.height - 235 - row * 200
    local cost = tonumber(costs[i]) or 0
    local tile = ui.button(panel, "lmain/shop/img/price_tile.png", x, y, function()
      ShopView.buy(CHANNELS[channel][1], cost)
    end)
    ui.outlined(tile, ui.formatGold(cost), 34, 135, 148, ui.GOLD)
    ui.outlined(tile, "₹ " .. ui.formatGold(cost), 30, 135, 30, ui.WHITE)
    local bonus = tonumber(bonuses[i]) or 0
    if showBonus and bonus > 0 then
      ui.outlined(tile, S("bonus") .. ui.formatGold(bonus), 22, 135, 88, ui.GREEN)
    end
  end
  gt.popupPanelAnimation(panel)
  return root
end

-- Razorpay goes through the key and order exchange to the native sheet;
-- the other channels open their payment page.
function ShopView.buy(channel, amount)
  gt.log("ShopView: buy", channel, amount)
  if channel == "razorpay" then
    gt.reqRazorPayOrderID(amount)
    return
  end
  local url = CCPackageDefine.getShopBuyUrlNew and CCPackageDefine.getShopBuyUrlNew(channel)
  if url == nil or url == "" then
    gt.Messageage(S("coming_soon"))
  else
    gt.openWebView(url)
  end
end

return ShopView
