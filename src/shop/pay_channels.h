#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/value.h"
#include "core/global_state.h"

namespace felt {

// A channel code as the back end sent it: a whole number, or a text holding
// one; nothing otherwise.
std::optional<std::int64_t> channelCode(const Value& code);

// False only for the old payment interface (payChannel 0).
bool isNewPayType(const GlobalState& gt);
// The pay-type id of newPayIdList for payChannel; nothing for the
// administrator top-up (2) and for codes without a channel.
std::optional<std::string> getNewPayTypeId(const GlobalState& gt);
// withdrawChannel, passed on as it came.
Value getWithdrawalType(const GlobalState& gt);

}  // namespace felt
