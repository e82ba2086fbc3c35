#pragma once

#include <string>

#include "base/value.h"

namespace felt {

// A message table as one JSON line for the diagnostics log, without personal
// data: at every depth, credentials (any key naming a password, token or
// secret, and the SMS code), card numbers, CVVs, card dates and certificate
// ids show as "***", phone numbers as "***" and their last four digits, and
// anything nested deeper than any real message as "***".
std::string dumpMessage(const Value& message);
// The same masking, as a table.
Value withoutPersonalData(const Value& message);

}  // namespace felt
