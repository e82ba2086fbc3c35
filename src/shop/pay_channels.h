#pragma once

#include <optional>
#include <string>

#include "core/global_state.h"

namespace felt {

// False only for the old payment interface (payChannel 0).
bool isNewPayType(const GlobalState& gt);
// The pay-type id of newPayIdList for payChannel; nothing for the
// administrator top-up (2) and for codes without a channel.
std::optional<std::string> getNewPayTypeId(const GlobalState& gt);
int getWithdrawalType(const GlobalState& gt);

}  // namespace felt
