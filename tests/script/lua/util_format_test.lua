-- The formatting functions through Lua, a few rows of each table, and the
-- globals that mirror them.
-- expect-output: util format test passed

local function eq(actual, expected, what)
  if actual ~= expected then
    error(string.format("%s: got %s, expected %s", what, tostring(actual), tostring(expected)), 2)
  end
end

for _, row in ipairs({
  {"  a b \t\n", "a b"},
  {"\v\fx\r", "x"},
}) do
  eq(gt.trim(row[1]), row[2], "gt.trim")
  eq(trim(row[1]), row[2], "trim")
end

eq(gt.urlEncode("a b_c"), "a+b%5Fc", "urlEncode")
eq(gt.urlDecode("a+b%5Fc"), "a+b_c", "urlDecode")

for _, row in ipairs({
  {999999, 999999},
  {1000000, "1000K"},
  {1234567, "1234K"},
}) do
  eq(gt.convertNumberForShort(row[1]), row[2], "convertNumberForShort " .. row[1])
end
local ok, message = pcall(gt.convertNumberForShort, "12")
assert(not ok and message:find("the parameter should be numeric.", 1, true), message)

for _, row in ipairs({
  {59.4, "00:59"},
  {59.5, "01:00"},
  {-0.4, "00:00"},
  {-61, "-01:01"},
  {3661, "01:01:01"},
}) do
  eq(gt.convertTimeSpanToString(row[1]), row[2], "convertTimeSpanToString " .. row[1])
end

eq(gt.onCoinUnitNum(10000), 10000, "onCoinUnitNum 10^4")
eq(gt.onCoinUnitNum(10001), "1.0万", "onCoinUnitNum 10^4+1")
eq(gt.onCoinUnitNum(nil), nil, "onCoinUnitNum nil")

eq(gt.checkName(string.rep("a", 14)), string.rep("a", 14), "checkName 14")
eq(gt.checkName(string.rep("a", 15)), string.rep("a", 10) .. "..", "checkName 15")
eq(gt.checkEmail("mail: a.b@c.com!"), true, "checkEmail")
eq(gt.checkEmail(nil), false, "checkEmail nil")

local enum = gt.declarEnumWithTable(5, {"A", "B"})
eq(enum.A, 5, "enum A")
eq(enum.B, 6, "enum B")
eq(gt.getTableMinKey({[3] = 1, [2] = 1, [9] = 1}), 2, "getTableMinKey")
eq(gt.getTableMinKey({}), nil, "getTableMinKey empty")
eq(gt.getRangeRandom(5, 5), 5, "getRangeRandom 5 5")
gt.setRandomSeed()
for _ = 1, 20 do
  local r = gt.getRangeRandom(1, 3)
  assert(r >= 1 and r <= 3, "getRangeRandom in range")
end

local stamp = os.time({year = 2024, month = 3, day = 9, hour = 14, min = 5, sec = 7})
eq(gt.convertFullDate(stamp), "09/03/2024", "convertFullDate")
eq(gt.convertDayMonth(stamp), "03/09", "convertDayMonth")
eq(gt.getGivedTimeStr(stamp), "20240309-14:05:07", "getGivedTimeStr")
eq(getGivedTimeStr(stamp), "20240309-14:05:07", "global getGivedTimeStr")
local week = gt.getLast7Date(stamp)
eq(#week, 7, "getLast7Date")
eq(week[2][1], "03/08", "getLast7Date day 2")
eq(week[7][2], stamp - 6 * 24 * 3600, "getLast7Date stamp 7")
assert(#gt.getCurrentTimeStr() == 17 and getCurrentTimeStr():match("^%d+%-%d%d:%d%d:%d%d$"))
assert(gt.getLocalTimeSpanStr(0):match("^[AP]M %d%d:%d%d:%d%d$"))

eq(gt.getIndiaTimeTamp(100000), 100000, "getIndiaTimeTamp in India time")
gt.curTimeStampIndia = false
eq(gt.getIndiaTimeTamp(100000), 100000 - 9000, "getIndiaTimeTamp")
eq(getIndiaTimeTamp(100000), 100000 - 9000, "global getIndiaTimeTamp")
eq(gt.getIndiaTimeTamp("x"), nil, "getIndiaTimeTamp of a non-number")
gt.curTimeStampIndia = true

eq(publicUtils.emojiSpeed, 900, "emojiSpeed")
eq(publicUtils.getDistance({x = 0, y = 0}, {x = 3, y = 4}), 5, "getDistance")
eq(publicUtils.getDistance(nil, {x = 3, y = 4}), 0, "getDistance nil")
eq(publicUtils.getRunTime(10, 4), 2.5, "getRunTime")
eq(publicUtils.getRunTime(10, nil), 0.0001, "getRunTime nil")
eq(publicUtils.getAngleByPos({x = 0, y = 0}, {x = 0, y = 1}), 90, "getAngleByPos")

print("util format test passed")
