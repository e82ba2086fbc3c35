#pragma once

#include <string>

#include "base/value.h"
#include "net/proto_schema.h"

namespace felt {

// Writes the fields of `message` that `schema` declares, in field-number order;
// members that are not fields are left out. Singular fields without presence
// are not written at their default value, so an all-default message is empty.
// Numbers given as numeric text and text fields given as numbers are converted
// the way scripts convert them. A value that cannot stand for its field (or
// does not fit it) fails with a reason in `error` that names the field but
// never shows the value: bodies carry tokens and passwords.
bool encodeWire(const MessageSchema& schema, const Value& message, std::string& out, std::string& error);

}  // namespace felt
