-- The shop view module as the lobby's update delivers it, for the tests.
local ShopView = {}

function ShopView.create()
  local view = felt.Node.create()
  view:setName("ShopView")
  return view
end

return ShopView
