/*
 * Reads the channel codes kept in GlobalState and picks the pay-type id that belongs to the
 * current one.
 */
#include "shop/pay_channels.h"

#include <cmath>

#include "session/msg_fields.h"

namespace felt {

std::optional<std::int64_t> channelCode(const Value& code) {
  std::optional<double> number;
  if (code.isNumber()) number = code.asNumber();
  if (code.isText()) number = numberFromText(code.asText());
  // The limit lies just under 2^53, up to which a double holds whole numbers exactly, so the cast
  // below is exact and in range.
  if (!number || !std::isfinite(*number) || *number != std::floor(*number) || std::fabs(*number) > 9.0e15) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*number);
}

bool isNewPayType(const GlobalState& gt) {
  // An unreadable code is nullopt, which differs from 0, so it counts as a new type.
  return channelCode(gt.payChannel) != std::optional<std::int64_t>(0);
}

std::optional<std::string> getNewPayTypeId(const GlobalState& gt) {
  const NewPayIdList& ids = gt.newPayIdList;
  switch (channelCode(gt.payChannel).value_or(-1)) {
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

Value getWithdrawalType(const GlobalState& gt) {
  return gt.withdrawChannel;
}

}  // namespace felt
