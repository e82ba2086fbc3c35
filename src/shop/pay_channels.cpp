#include "shop/pay_channels.h"

namespace felt {

bool isNewPayType(const GlobalState& gt) {
  return gt.payChannel != 0;
}

std::optional<std::string> getNewPayTypeId(const GlobalState& gt) {
  const NewPayIdList& ids = gt.newPayIdList;
  switch (gt.payChannel) {
    case 1:
      return ids.dockpay;
    case 3:
      return ids.razorpay;
    case 4:
      return ids.upipay;
    case 5:
      return ids.wintecpay;
    case 6:
      return ids.razor;
    case 7:
      return ids.grePay;
    case 8:
      return ids.sdkmpurse;
    case 9:
      return ids.onionPay;
    case 11:
      return ids.teffmedia;
    case 13:
      return ids.razorpaySdk;
    default:
      return std::nullopt;
  }
}

int getWithdrawalType(const GlobalState& gt) {
  return gt.withdrawChannel;
}

}  // namespace felt
