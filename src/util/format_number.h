#pragma once

#include "base/line_sink.h"
#include "base/value.h"
#include "util/format_result.h"

namespace felt {

// Below 1000000 the number itself; from there the whole thousands (cut, not
// rounded) followed by "K". A non-number is refused.
FormatResult convertNumberForShort(const Value& number);

// A short Chinese amount: from 10^8 whole millions shown as hundreds of
// millions ("%.1f亿"), above 10^4 whole hundreds shown as tens of thousands
// ("%.1f万"), else the amount unchanged. An absent (or non-numeric) amount
// gives one notice line and nil.
Value onCoinUnitNum(const Value& amount, LineSink& notice);

double radian2angle(double radians);
double angle2radian(double degrees);

// A table mapping the i-th name of `names` to start + i - 1; start defaults
// to 1 when nil.
Value declarEnumWithTable(const Value& start, const Value& names);

// The smallest key of a table whose keys are all numbers or all texts; nil
// for an empty table, a non-table, or keys of mixed kinds.
Value getTableMinKey(const Value& table);

}  // namespace felt
