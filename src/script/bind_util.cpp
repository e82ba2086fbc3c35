// The formatting functions of gt (some also global) and publicUtils.

#include <cmath>

#include "core/global_state.h"
#include "core/log.h"
#include "platform/clock.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "util/format_geometry.h"
#include "util/format_number.h"
#include "util/format_text.h"
#include "util/format_time.h"
#include "util/random.h"

namespace felt::script {

namespace {

// A refused input (a non-number) is a script error with the function's text.
int pushResult(lua_State* L, const FormatResult& result) {
  // Thrown before anything is pushed, so a refused input leaves no half-made result on the stack.
  if (!result.ok()) throw ArgError(result.error);
  pushValue(L, result.value);
  return 1;
}

// The explicit length keeps zero bytes, which matters for urlDecode: "%00" decodes to one.
void pushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
}

// Timestamps arrive as integers or as whole floats from arithmetic.
std::int64_t argTimestamp(lua_State* L, int i) {
  const double t = argNumber(L, i);
  // NaN and the infinities have no integer counterpart, and converting them in C++ is undefined,
  // so they are refused with the argument's index before the cast.
  if (!std::isfinite(t)) throw ArgError(i, "finite number expected");
  // The cast cuts towards zero: 12.9 becomes 12 and -1.5 becomes -1.
  return static_cast<std::int64_t>(t);
}

// The felt:: prefix picks the library function. Without it the name would mean this binding, which
// takes a lua_State. The same holds for the other wrappers that share a name with what they call.
int trim(lua_State* L) {
  pushText(L, felt::trim(argText(L, 1)));
  return 1;
}
int urlEncode(lua_State* L) {
  pushText(L, felt::urlEncode(argText(L, 1)));
  return 1;
}
int urlDecode(lua_State* L) {
  pushText(L, felt::urlDecode(argText(L, 1)));
  return 1;
}
// The default limit of 7 is set here, not in the library function. As ASCII counts half a unit, 7
// units have room for 14 ASCII letters.
int checkName(lua_State* L) {
  pushText(L, felt::checkName(argText(L, 1), optNumber(L, 2, 7), argBool(L, 3)));
  return 1;
}
// Passes the argument on as a Value and not as text, so nil, which the signature allows, reaches
// the check instead of being read as a string.
int checkEmail(lua_State* L) {
  lua_pushboolean(L, felt::checkEmail(argValue(L, 1)));
  return 1;
}
// The result may be a number or a string, so it travels as a Value inside a FormatResult: 999999
// comes back as a number, 1234000 as "1234K".
int convertNumberForShort(lua_State* L) {
  return pushResult(L, felt::convertNumberForShort(argValue(L, 1)));
}
// A nil answer is returned as no result at all, so the script's variable becomes nil.
int onCoinUnitNum(lua_State* L) {
  const Value shown = felt::onCoinUnitNum(argValue(L, 1), contextOf(L).log);
  if (shown.isNil()) return 0;
  pushValue(L, shown);
  return 1;
}
// Both arguments go through unconverted, leaving a missing start value to the library. With start
// 5 and two names, the names map to 5 and 6.
int declarEnumWithTable(lua_State* L) {
  pushValue(L, felt::declarEnumWithTable(argValue(L, 1), argValue(L, 2)));
  return 1;
}
// Keys may be of more than one type, so the smallest is returned as a Value. An empty table yields
// no result.
int getTableMinKey(lua_State* L) {
  const Value key = felt::getTableMinKey(argValue(L, 1));
  if (key.isNil()) return 0;
  pushValue(L, key);
  return 1;
}
// Seeds the generator held in the script context, the one getRangeRandom draws from. Seeding again
// restarts its sequence, so numbers drawn afterwards depend on the clock at that moment.
int setRandomSeed(lua_State* L) {
  ScriptContext& context = contextOf(L);
  context.random.setRandomSeed(context.clock);
  return 0;
}
// Both bounds are included, so 1 and 6 can give six different numbers.
int getRangeRandom(lua_State* L) {
  lua_pushinteger(L, felt::getRangeRandom(contextOf(L).random, argInteger(L, 1), argInteger(L, 2)));
  return 1;
}
int convertFullDate(lua_State* L) {
  pushText(L, felt::convertFullDate(argTimestamp(L, 1)));
  return 1;
}
int convertDayMonth(lua_State* L) {
  pushText(L, felt::convertDayMonth(argTimestamp(L, 1)));
  return 1;
}
int getLast7Date(lua_State* L) {
  pushValue(L, felt::getLast7Date(argTimestamp(L, 1)));
  return 1;
}
int getGivedTimeStr(lua_State* L) {
  pushText(L, felt::getGivedTimeStr(argTimestamp(L, 1)));
  return 1;
}
// Time comes from the context's clock, as in setRandomSeed and getLocalTimeSpanStr, so replacing
// that clock changes these functions together.
int getCurrentTimeStr(lua_State* L) {
  pushText(L, felt::getCurrentTimeStr(contextOf(L).clock));
  return 1;
}
// Takes the raw Value and not argTimestamp, so no cast is applied on the way in. Two and a half
// hours are 9000 seconds: with the flag off, 1700000000 becomes 1699991000, with it on the number
// stays.
int getIndiaTimeTamp(lua_State* L) {
  const Value stamp = felt::getIndiaTimeTamp(argValue(L, 1), contextOf(L).gt.curTimeStampIndia);
  if (stamp.isNil()) return 0;
  pushValue(L, stamp);
  return 1;
}
// An hour switches the layout: 3599 seconds give "59:59" and 3600 give "01:00:00". A refused input
// becomes a script error through pushResult.
int convertTimeSpanToString(lua_State* L) {
  return pushResult(L, felt::convertTimeSpanToString(argValue(L, 1)));
}
// The offset is in seconds and falls back to 0, which means the current time; 3600 asks for one
// hour ahead.
int getLocalTimeSpanStr(lua_State* L) {
  pushText(L, felt::getLocalTimeSpanStr(contextOf(L).clock, optNumber(L, 1, 0)));
  return 1;
}

// Points are handed over as Values, so a missing point or coordinate is settled by the library,
// which answers 0, and not by an argument error here.
int getDistance(lua_State* L) {
  lua_pushnumber(L, publicUtils::getDistance(argValue(L, 1), argValue(L, 2)));
  return 1;
}
// The tiny substitute for missing input keeps the result above zero, so a script can use it as a
// duration or divisor.
int getRunTime(lua_State* L) {
  lua_pushnumber(L, publicUtils::getRunTime(argValue(L, 1), argValue(L, 2)));
  return 1;
}
// The order of the points matters: swapping them turns the direction by 180 degrees.
int getAngleByPos(lua_State* L) {
  lua_pushnumber(L, publicUtils::getAngleByPos(argValue(L, 1), argValue(L, 2)));
  return 1;
}

// These four texts are constants because the gt table and the global table both use them, so one
// edit keeps the two descriptions alike.
constexpr const char* kTrimDoc = "The text without leading and trailing white space.";
constexpr const char* kGivedDoc = "The timestamp's local time as \"%Y%m%d-%H:%M:%S\".";
constexpr const char* kCurrentDoc = "The current local time as \"%Y%m%d-%H:%M:%S\".";
constexpr const char* kIndiaDoc =
    "The timestamp unchanged when gt.curTimeStampIndia, else two and a half hours earlier.";

// A function that Lua should also find without the gt prefix needs a second row in
// kGlobalFormatFunctions.
const Binding kFormatFunctions[] = {
    {"trim", trim, "(text: string): string", kTrimDoc},
    {"urlEncode", urlEncode, "(text: string): string",
     "Every byte but letters, digits, '.', '-' and blank as %XX, then blanks as '+'."},
    {"urlDecode", urlDecode, "(text: string): string", "Every %XX as its byte; '+' stays."},
    {"checkName", checkName, "(text: string, limit?: number, noDots?: boolean): string",
     "The name cut to `limit` display units (7; ASCII counts half), ending in '..' unless `noDots`."},
    {"checkEmail", checkEmail, "(text: string?): boolean", "True when the text contains an e-mail address."},
    {"convertNumberForShort", convertNumberForShort, "(number: number): number|string",
     "Below 1000000 the number, else the whole thousands and \"K\"."},
    {"onCoinUnitNum", onCoinUnitNum, "(amount: number): number|string|nil",
     "A short Chinese amount (\"1.0万\", \"1.0亿\"); small amounts unchanged."},
    {"declarEnumWithTable", declarEnumWithTable, "(start?: integer, names: string[]): table",
     "Maps the i-th name to start + i - 1."},
    {"getTableMinKey", getTableMinKey, "(t: table): any", "The smallest key; nil for an empty table."},
    {"setRandomSeed", setRandomSeed, "()", "Seeds the client's random generator from the clock."},
    {"getRangeRandom", getRangeRandom, "(min: integer, max: integer): integer",
     "A random integer from min to max inclusive."},
    {"convertFullDate", convertFullDate, "(timestamp: integer): string", "\"%d/%m/%Y\" in local time."},
    {"convertDayMonth", convertDayMonth, "(timestamp: integer): string", "\"%m/%d\" in local time."},
    {"getLast7Date", getLast7Date, "(timestamp: integer): table",
     "Seven {dayMonth, timestamp} entries, the given day first, each next a day earlier."},
    {"getGivedTimeStr", getGivedTimeStr, "(timestamp: integer): string", kGivedDoc},
    {"getCurrentTimeStr", getCurrentTimeStr, "(): string", kCurrentDoc},
    {"getIndiaTimeTamp", getIndiaTimeTamp, "(timestamp: number): number", kIndiaDoc},
    {"convertTimeSpanToString", convertTimeSpanToString, "(seconds: number): string",
     "\"mm:ss\", or \"hh:mm:ss\" from an hour up, rounded to the second, '-' when negative."},
    {"getLocalTimeSpanStr", getLocalTimeSpanStr, "(offset?: number): string",
     "The local time at now plus `offset` seconds as \"AM hh:mm:ss\" or \"PM hh:mm:ss\"."},
};

// Modules call these both bare and through gt: the same functions twice.
const Binding kGlobalFormatFunctions[] = {
    {"trim", trim, "(text: string): string", kTrimDoc},
    {"getIndiaTimeTamp", getIndiaTimeTamp, "(timestamp: number): number", kIndiaDoc},
    {"getGivedTimeStr", getGivedTimeStr, "(timestamp: integer): string", kGivedDoc},
    {"getCurrentTimeStr", getCurrentTimeStr, "(): string", kCurrentDoc},
};

const Binding kPublicUtils[] = {
    {"getDistance", getDistance, "(from: {x: number, y: number}, to: {x: number, y: number}): number",
     "The straight-line distance; 0 when a point or coordinate is missing."},
    {"getRunTime", getRunTime, "(distance: number, speed: number): number",
     "distance / speed; 0.0001 when either is missing."},
    {"getAngleByPos", getAngleByPos, "(from: {x: number, y: number}, to: {x: number, y: number}): number",
     "The direction from `from` to `to` in degrees, -180 to 180."},
};

}  // namespace

// Publishes the tables to three places: gt, the globals and publicUtils. The emoji speed is added
// to publicUtils as a plain value, read once at this point.
void publishFormatting(lua_State* L) {
  publishFunctions(L, "gt", kFormatFunctions);
  publishFunctions(L, "", kGlobalFormatFunctions);
  publishFunctions(L, "publicUtils", kPublicUtils);
  publishValue(L, "publicUtils", "emojiSpeed", Value(publicUtils::emojiSpeed),
               "The speed the game scenes fly emojis at.");
}

}  // namespace felt::script
