// Lua's `gt`: a plain table whose functions and constant tables are raw
// entries, while every declared field of the client state is read and
// written live through the metatable, so C++ stays the one source of truth.
// Fields modules add are ordinary Lua values; scalar ones also reach
// GlobalState::extra, where the shell's services read them (GameID).

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/global_state.h"
#include "core/saved_login.h"
#include "engine/scheduler.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_gt_fields.h"
#include "script/lua_gt_mirror.h"
#include "script/lua_runtime.h"
#include "script/lua_shared_metatables.h"
#include "script/lua_value.h"
#include "ui/ui_context.h"

namespace felt::script {

namespace {

using Getter = void (*)(lua_State* L, GlobalState& gt, const char* name);
using Setter = void (*)(lua_State* L, GlobalState& gt, const char* name);  // the value is at index 3

[[noreturn]] void wrongKind(lua_State* L, const char* name, const char* expected) {
  throw ArgError(fmt::format("gt.{} takes {}, got {}", name, expected, luaL_typename(L, 3)));
}

// Whole numbers read back as integers: gold shows as "1500", not "1500.0".
void pushWhole(lua_State* L, double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.2e18) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
  } else {
    lua_pushnumber(L, v);
  }
}

void pushScalar(lua_State* L, const Value& v) {
  if (v.kind() == Value::Kind::Number) {
    pushWhole(L, v.asNumber());
  } else {
    pushValue(L, v);
  }
}

std::int64_t integerAt(lua_State* L, const char* name, std::int64_t min, std::int64_t max) {
  int ok = 0;
  const lua_Integer value = lua_tointegerx(L, 3, &ok);
  if (lua_type(L, 3) != LUA_TNUMBER) wrongKind(L, name, "an integer");
  // A whole float (3.0) is the integer it equals; a fraction is refused.
  if (!ok)
    throw ArgError(
        fmt::format("gt.{} takes an integer, got {} (no integer representation)", name, lua_tonumber(L, 3)));
  if (value < min || value > max) throw ArgError(fmt::format("gt.{} takes an integer in range", name));
  return value;
}

// Declared without a body, so a kind that lacks its own Field or Ops specialization fails to
// compile. In the specializations, get leaves one value for gtIndex to return, and set takes index
// 3 and stores it only after its checks have passed.
template <class Kind>
struct Field;

template <>
struct Field<gtkind::Bool> {
  static void get(lua_State* L, const bool& v) { lua_pushboolean(L, v); }
  static void set(lua_State* L, bool& v, const char* name) {
    if (!lua_isboolean(L, 3)) wrongKind(L, name, "a boolean");
    v = lua_toboolean(L, 3);
  }
};

template <>
struct Field<gtkind::Int> {
  static void get(lua_State* L, const int& v) { lua_pushinteger(L, v); }
  static void set(lua_State* L, int& v, const char* name) {
    // The bounds are tested before the cast, so with a 32-bit int 2147483648 raises an error and
    // does not wrap to a negative number.
    v = static_cast<int>(
        integerAt(L, name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
};

template <>
struct Field<gtkind::Int64> {
  static void get(lua_State* L, const std::int64_t& v) { lua_pushinteger(L, v); }
  static void set(lua_State* L, std::int64_t& v, const char* name) {
    v = integerAt(L, name, std::numeric_limits<std::int64_t>::min(),
                  std::numeric_limits<std::int64_t>::max());
  }
};

template <>
struct Field<gtkind::Number> {
  static void get(lua_State* L, const double& v) { pushWhole(L, v); }
  static void set(lua_State* L, double& v, const char* name) {
    if (lua_type(L, 3) != LUA_TNUMBER) wrongKind(L, name, "a number");
    v = lua_tonumber(L, 3);
  }
};

template <>
struct Field<gtkind::Text> {
  static void get(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static void set(lua_State* L, std::string& v, const char* name) {
    // lua_tolstring would rewrite a number in its stack slot as a string, so the type is tested
    // first.
    if (lua_type(L, 3) != LUA_TSTRING) wrongKind(L, name, "a string");
    std::size_t size = 0;
    const char* text = lua_tolstring(L, 3, &size);
    v.assign(text, size);
  }
};

template <>
struct Field<gtkind::NumberList> {
  static void set(lua_State* L, std::vector<double>& v, const char* name) {
    if (!lua_istable(L, 3)) wrongKind(L, name, "a list of numbers");
    std::vector<double> items;
    const auto n = static_cast<lua_Integer>(luaL_len(L, 3));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_geti(L, 3, i);
      const bool number = lua_type(L, -1) == LUA_TNUMBER;
      const double item = lua_tonumber(L, -1);
      lua_pop(L, 1);
      if (!number) throw ArgError(fmt::format("gt.{} takes a list of numbers (item {} is not one)", name, i));
      items.push_back(item);
    }
    v = std::move(items);
  }
};

template <>
struct Field<gtkind::Scalar> {
  static void get(lua_State* L, const Value& v) { pushScalar(L, v); }
  static void set(lua_State* L, Value& v, const char* name) {
    const int type = lua_type(L, 3);
    if (type != LUA_TNUMBER && type != LUA_TSTRING) wrongKind(L, name, "a number or a string");
    v = toValue(L, 3, true);
  }
};

template <>
struct Field<gtkind::ScalarList> {
  static void set(lua_State* L, std::vector<Value>& v, const char* name) {
    if (!lua_istable(L, 3)) wrongKind(L, name, "a list of numbers or texts");
    std::vector<Value> items;
    const auto n = static_cast<lua_Integer>(luaL_len(L, 3));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_geti(L, 3, i);
      const int type = lua_type(L, -1);
      Value item = toValue(L, -1, false);
      lua_pop(L, 1);
      if (type != LUA_TNUMBER && type != LUA_TSTRING) {
        throw ArgError(fmt::format("gt.{} takes a list of numbers or texts (item {} is neither)", name, i));
      }
      items.push_back(std::move(item));
    }
    v = std::move(items);
  }
};

template <>
struct Field<gtkind::Table> {
  static void set(lua_State* L, Value& v, const char* name) {
    if (!lua_istable(L, 3) && !lua_isnil(L, 3)) wrongKind(L, name, "a table or nil");
    v = toValue(L, 3, true);
  }
};

// OptText, OptNumber, OptInt64 and OptBool share one pattern: an empty optional reads as nil, and
// assigning nil empties it. Other values go through the setter of the plain kind.
template <>
struct Field<gtkind::OptText> {
  static void get(lua_State* L, const std::optional<std::string>& v) {
    if (v) {
      lua_pushlstring(L, v->data(), v->size());
    } else {
      lua_pushnil(L);
    }
  }
  static void set(lua_State* L, std::optional<std::string>& v, const char* name) {
    if (lua_isnil(L, 3)) {
      v.reset();
      return;
    }
    // The plain setter fills a local first. If it throws, v keeps its earlier state, empty or set,
    // and does not end up holding a default.
    std::string text;
    Field<gtkind::Text>::set(L, text, name);
    v = std::move(text);
  }
};

template <>
struct Field<gtkind::OptNumber> {
  static void get(lua_State* L, const std::optional<double>& v) {
    if (v) {
      pushWhole(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
  static void set(lua_State* L, std::optional<double>& v, const char* name) {
    if (lua_isnil(L, 3)) {
      v.reset();
      return;
    }
    double number = 0;
    Field<gtkind::Number>::set(L, number, name);
    v = number;
  }
};

template <>
struct Field<gtkind::OptInt64> {
  static void get(lua_State* L, const std::optional<std::int64_t>& v) {
    if (v) {
      lua_pushinteger(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
  static void set(lua_State* L, std::optional<std::int64_t>& v, const char* name) {
    if (lua_isnil(L, 3)) {
      v.reset();
      return;
    }
    std::int64_t number = 0;
    Field<gtkind::Int64>::set(L, number, name);
    v = number;
  }
};

template <>
struct Field<gtkind::OptBool> {
  static void get(lua_State* L, const std::optional<bool>& v) {
    if (v) {
      lua_pushboolean(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
  static void set(lua_State* L, std::optional<bool>& v, const char* name) {
    if (lua_isnil(L, 3)) {
      v.reset();
      return;
    }
    bool flag = false;
    Field<gtkind::Bool>::set(L, flag, name);
    v = flag;
  }
};

// Reads one text out of the table at index 3. A missing part is nil and so raises the same error
// as one of the wrong type.
std::string recordText(lua_State* L, const char* field, const char* name) {
  lua_getfield(L, 3, field);
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    throw ArgError(fmt::format("gt.{}.{} takes a string", name, field));
  }
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

template <>
struct Field<gtkind::OptAddress> {
  static void set(lua_State* L, std::optional<AddressRecord>& v, const char* name) {
    if (lua_isnil(L, 3)) {
      v.reset();
      return;
    }
    if (!lua_istable(L, 3)) wrongKind(L, name, "a table {ip=, port=} or nil");
    // The braces are evaluated left to right, so ip is checked before port. Both must be Lua
    // strings: port="8080" passes, port=8080 is refused.
    AddressRecord record{recordText(L, "ip", name), recordText(L, "port", name)};
    v = std::move(record);
  }
};

template <>
struct Field<gtkind::ChannelApk> {
  static void set(lua_State* L, DebugChannelApk& v, const char* name) {
    if (!lua_istable(L, 3)) wrongKind(L, name, "a table {useDebug=, channelId=, appName=, packageName=}");
    DebugChannelApk apk;
    // useDebug follows Lua truthiness: a missing entry gives false, while 0 gives true. channelId
    // is lenient as well, with "12" read as 12 and a missing entry as 0. Only the two names below
    // are checked strictly.
    lua_getfield(L, 3, "useDebug");
    apk.useDebug = lua_toboolean(L, -1);
    lua_getfield(L, 3, "channelId");
    apk.channelId = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    apk.appName = recordText(L, "appName", name);
    apk.packageName = recordText(L, "packageName", name);
    v = std::move(apk);
  }
};

// The refusing fields still need a setter in the table. Without one, gtNewIndex would take the
// write for a module's own field and put the value in extra.
[[noreturn]] void readOnly(const char* name) {
  throw ArgError(fmt::format("gt.{} is read-only", name));
}

// The platform numbers modules compare against (gt.targetPlatform).
int platformNumber(TargetPlatform platform) {
  switch (platform) {
    case TargetPlatform::Windows:
      return 0;
    case TargetPlatform::Linux:
      return 1;
    case TargetPlatform::Mac:
      return 2;
    case TargetPlatform::Android:
      return 3;
    case TargetPlatform::IPhone:
      return 4;
    case TargetPlatform::IPad:
      return 5;
  }
  // Reached only by a value outside the enumerators, which then counts as Linux. Without a default
  // case, compilers that warn about unhandled enumerators can point out a new platform.
  return 1;
}

// Getters and setters per kind; the read-only kinds refuse writes.
template <class Kind, auto Member>
struct Ops {
  static void get(lua_State* L, GlobalState& gt, const char*) { Field<Kind>::get(L, gt.*Member); }
  static void set(lua_State* L, GlobalState& gt, const char* name) { Field<Kind>::set(L, gt.*Member, name); }
};

// Kinds that reach Lua as tables: a mirror (lua_gt_mirror.h) over the
// field's source below.
template <class Kind, auto Member>
struct Source;

template <class Kind, auto Member>
struct MirroredOps {
  static void get(lua_State* L, GlobalState&, const char* name) {
    pushMirror(L, name, Source<Kind, Member>::kSource);
  }
  static void set(lua_State* L, GlobalState& gt, const char* name) {
    Field<Kind>::set(L, gt.*Member, name);
    adoptMirror(L, name, Source<Kind, Member>::kSource, 3);
  }
};

template <auto Member>
struct Ops<gtkind::Table, Member> : MirroredOps<gtkind::Table, Member> {};
template <auto Member>
struct Ops<gtkind::NumberList, Member> : MirroredOps<gtkind::NumberList, Member> {};
template <auto Member>
struct Ops<gtkind::ScalarList, Member> : MirroredOps<gtkind::ScalarList, Member> {};
template <auto Member>
struct Ops<gtkind::OptAddress, Member> : MirroredOps<gtkind::OptAddress, Member> {};
template <auto Member>
struct Ops<gtkind::ChannelApk, Member> : MirroredOps<gtkind::ChannelApk, Member> {};

// Keeps the C++ table itself (services may hold it) and swaps its entries.
void replaceEntries(Value& field, const Value& merged) {
  Table* table = field.asTable();
  if (!table) {
    field = merged;
    return;
  }
  table->clear();
  for (const auto& [key, item] : *merged.asTable()) table->set(key, item);
}

template <auto Member>
struct Source<gtkind::Table, Member> {
  static Value read(GlobalState& gt, std::string_view) { return gt.*Member; }
  static std::string write(GlobalState& gt, std::string_view, const Value& merged) {
    replaceEntries(gt.*Member, merged);
    return "";
  }
  static constexpr MirrorSource kSource{&read, &write, true};
};

// Items 1..n of a list table, each checked by `fits`; "" or why not.
template <class Item, class Convert>
std::string listItems(const Value& list, std::vector<Item>& items, const char* holds, Convert convert) {
  const Table& table = *list.asTable();
  if (table.length() != table.size()) return fmt::format("the list holds {} at 1..n only", holds);
  for (std::size_t i = 1; i <= table.length(); ++i) {
    std::optional<Item> item = convert(table.get(Value(i)));
    if (!item) return fmt::format("item {} is not one of {}", i, holds);
    items.push_back(std::move(*item));
  }
  return "";
}

template <auto Member>
struct Source<gtkind::NumberList, Member> {
  static Value read(GlobalState& gt, std::string_view) {
    Value list = Value::table();
    for (double item : gt.*Member) list.asTable()->append(Value(item));
    return list;
  }
  static std::string write(GlobalState& gt, std::string_view, const Value& merged) {
    std::vector<double> items;
    std::string why = listItems(merged, items, "numbers", [](const Value& v) -> std::optional<double> {
      if (!v.isNumber()) return std::nullopt;
      return v.asNumber();
    });
    if (why.empty()) gt.*Member = std::move(items);
    return why;
  }
  static constexpr MirrorSource kSource{&read, &write, false};
};

template <auto Member>
struct Source<gtkind::ScalarList, Member> {
  static Value read(GlobalState& gt, std::string_view) {
    Value list = Value::table();
    for (const Value& item : gt.*Member) list.asTable()->append(item);
    return list;
  }
  static std::string write(GlobalState& gt, std::string_view, const Value& merged) {
    std::vector<Value> items;
    std::string why =
        listItems(merged, items, "numbers and texts", [](const Value& v) -> std::optional<Value> {
          if (!v.isNumber() && !v.isText()) return std::nullopt;
          return v;
        });
    if (why.empty()) gt.*Member = std::move(items);
    return why;
  }
  static constexpr MirrorSource kSource{&read, &write, false};
};

// A record field given as text; a whole number is taken as its digits.
std::optional<std::string> textOrDigits(const Value& v) {
  if (v.isText()) return v.asText();
  if (v.isNumber() && v.asNumber() == std::floor(v.asNumber()) && std::fabs(v.asNumber()) < 9.2e18) {
    return std::to_string(v.asInteger());
  }
  return std::nullopt;
}

template <auto Member>
struct Source<gtkind::OptAddress, Member> {
  static Value read(GlobalState& gt, std::string_view) {
    if (!(gt.*Member)) return Value();
    Value record = Value::table();
    record.set("ip", (gt.*Member)->ip);
    record.set("port", (gt.*Member)->port);
    return record;
  }
  static std::string write(GlobalState& gt, std::string_view, const Value& merged) {
    std::optional<std::string> ip = textOrDigits(merged.get("ip"));
    std::optional<std::string> port = textOrDigits(merged.get("port"));
    if (!ip || !port) return "an address holds the texts ip and port";
    gt.*Member = AddressRecord{std::move(*ip), std::move(*port)};
    return "";
  }
  static constexpr MirrorSource kSource{&read, &write, false};
};

template <auto Member>
struct Source<gtkind::ChannelApk, Member> {
  static Value read(GlobalState& gt, std::string_view) {
    const DebugChannelApk& apk = gt.*Member;
    Value record = Value::table();
    record.set("useDebug", apk.useDebug);
    record.set("channelId", apk.channelId);
    record.set("appName", apk.appName);
    record.set("packageName", apk.packageName);
    return record;
  }
  static std::string write(GlobalState& gt, std::string_view, const Value& merged) {
    const Value useDebug = merged.get("useDebug");
    const Value channelId = merged.get("channelId");
    const Value appName = merged.get("appName");
    const Value packageName = merged.get("packageName");
    if (!useDebug.isBoolean() || !channelId.isNumber() ||
        channelId.asNumber() != std::floor(channelId.asNumber()) || !appName.isText() ||
        !packageName.isText()) {
      return "it holds useDebug (a boolean), channelId (an integer), appName and packageName (texts)";
    }
    gt.*Member = DebugChannelApk{useDebug.asBool(), static_cast<int>(channelId.asInteger()), appName.asText(),
                                 packageName.asText()};
    return "";
  }
  static constexpr MirrorSource kSource{&read, &write, false};
};

// Tables of the build settings that live in gt.extra.
Value readExtra(GlobalState& gt, std::string_view name) {
  return gt.extra.get(Value(name));
}

std::string writeExtra(GlobalState& gt, std::string_view name, const Value& merged) {
  Value field = gt.extra.get(Value(name));
  if (field.isTable()) {
    replaceEntries(field, merged);
  } else {
    gt.extra.set(Value(name), merged);
  }
  return "";
}

constexpr MirrorSource kExtraSource{&readExtra, &writeExtra, true};

template <auto Member>
struct Ops<gtkind::ConstSize, Member> {
  static void get(lua_State* L, GlobalState& gt, const char*) { pushSize(L, gt.*Member); }
  static void set(lua_State*, GlobalState&, const char* name) { readOnly(name); }
};

template <auto Member>
struct Ops<gtkind::ConstVec2, Member> {
  static void get(lua_State* L, GlobalState& gt, const char*) { pushVec2(L, gt.*Member); }
  static void set(lua_State*, GlobalState&, const char* name) { readOnly(name); }
};

template <auto Member>
struct Ops<gtkind::ConstPlatform, Member> {
  static void get(lua_State* L, GlobalState& gt, const char*) {
    lua_pushinteger(L, platformNumber(gt.*Member));
  }
  static void set(lua_State*, GlobalState&, const char* name) { readOnly(name); }
};

template <auto Member>
struct Ops<gtkind::ConstScheduler, Member> {
  static void get(lua_State* L, GlobalState& gt, const char*) {
    Scheduler* scheduler = gt.*Member;
    const auto& classes = detail::runtimeOf(L).byType;
    if (!scheduler || !classes.contains(std::type_index(typeid(Scheduler)))) {
      lua_pushnil(L);
      return;
    }
    pushObject(L, std::shared_ptr<Scheduler>(std::shared_ptr<Scheduler>(), scheduler));
  }
  static void set(lua_State*, GlobalState&, const char* name) { readOnly(name); }
};

struct FieldOps {
  Getter get;
  Setter set;
};

// Expands FELT_GT_FIELDS into one row per field, built on the first call and shared afterwards.
// The keys are string literals made by #name, so the views stay valid. A new field in the list
// needs nothing more here if its kind already has Ops.
const std::unordered_map<std::string_view, FieldOps>& fields() {
#define FELT_GT_OPS(name, Kind) \
  {#name, {&Ops<gtkind::Kind, &GlobalState::name>::get, &Ops<gtkind::Kind, &GlobalState::name>::set}},
  static const std::unordered_map<std::string_view, FieldOps> table{FELT_GT_FIELDS(FELT_GT_OPS)};
#undef FELT_GT_OPS
  return table;
}

// Returns null when the key is no declared field. For a string key name is set even then, because
// both callers go on to compare it with kLayersStack; for other keys it stays empty. It points
// into Lua's string, so it must not outlive the stack slot.
const FieldOps* fieldNamed(lua_State* L, int index, std::string_view& name) {
  // A numeric key must not reach lua_tolstring, which would turn it into a string on the stack;
  // gt[1] would then be handled as gt["1"].
  if (lua_type(L, index) != LUA_TSTRING) return nullptr;
  std::size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  name = std::string_view(text, size);
  auto it = fields().find(name);
  return it == fields().end() ? nullptr : &it->second;
}

// The pushed layers live in the UI kit rather than the client state; each
// read is a fresh list of them, bottom first.
constexpr std::string_view kLayersStack = "layersStack";

constexpr std::string_view kEventsListener = "eventsListener";

void pushLayersStack(lua_State* L) {
  const auto& layers = contextOf(L).ui.layersStack.layers();
  lua_createtable(L, static_cast<int>(layers.size()), 0);
  lua_Integer index = 1;
  for (const auto& entry : layers) {
    pushObject(L, entry.layer);
    lua_rawseti(L, -2, index++);
  }
}

int gtIndex(lua_State* L) {
  GlobalState& gt = contextOf(L).gt;
  std::string_view name;
  if (const FieldOps* ops = fieldNamed(L, 2, name)) {
    ops->get(L, gt, std::string(name).c_str());
    return 1;
  }
  if (name == kLayersStack) {
    pushLayersStack(L);
    return 1;
  }
  if (name == kEventsListener) {
    pushEventsListener(L);
    return 1;
  }
  const Value key = toKey(L, 2);
  if (key.isText()) {
    pushMirror(L, key.asText(), kExtraSource);
  } else {
    pushValue(L, plainCopy(gt.extra.get(key)));
  }
  return 1;
}

int gtNewIndex(lua_State* L) {
  GlobalState& gt = contextOf(L).gt;
  std::string_view name;
  if (const FieldOps* ops = fieldNamed(L, 2, name)) {
    ops->set(L, gt, std::string(name).c_str());
    return 0;
  }
  if (name == kLayersStack) readOnly("layersStack");
  if (name == kEventsListener) readOnly("eventsListener");
  // A module's own field: scalars live in extra for the services that read
  // them; tables, functions and objects stay plain Lua values.
  const int type = lua_type(L, 3);
  const Value key = toKey(L, 2);
  if (type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING) {
    gt.extra.set(key, toValue(L, 3, true));
    return 0;
  }
  if (!key.isNil()) gt.extra.set(key, Value());
  lua_rawset(L, 1);
  return 0;
}

// gt's metamethods run apart from the bindings' trampoline: they only read
// and write the client state for Lua, so they neither count as C++ having
// run (detail::cppRuns) nor sync the table fields first. Errors read as the
// trampoline's do; the text waits outside the C++ frames for lua_error.
thread_local std::string tMetaError;

template <BindingFn Fn>
int guardedMeta(lua_State* L) {
  try {
    return Fn(L);
  } catch (const std::exception& e) {
    tMetaError = e.what();
  }
  luaL_where(L, 1);
  lua_pushlstring(L, tMetaError.data(), tMetaError.size());
  lua_concat(L, 2);
  return lua_error(L);
}

constexpr struct {
  const char* name;
  lua_CFunction fn;
} kGtMeta[] = {
    {"__index", guardedMeta<gtIndex>},
    {"__newindex", guardedMeta<gtNewIndex>},
};

// --- platform and saved login ------------------------------------------------

int isAndroidPlatform(lua_State* L) {
  lua_pushboolean(L, contextOf(L).gt.isAndroidPlatform());
  return 1;
}

int isIOSPlatform(lua_State* L) {
  lua_pushboolean(L, contextOf(L).gt.isIOSPlatform());
  return 1;
}

int setLastGetServiceTime(lua_State* L) {
  contextOf(L).savedLogin.setLastGetServiceTime(argInteger(L, 1));
  return 0;
}

int getLastGetServiceTime(lua_State* L) {
  lua_pushinteger(L, contextOf(L).savedLogin.getLastGetServiceTime());
  return 1;
}

int saveLastLoginType(lua_State* L) {
  contextOf(L).savedLogin.saveLastLoginType(argInteger(L, 1));
  return 0;
}

int getLastLoginType(lua_State* L) {
  lua_pushinteger(L, contextOf(L).savedLogin.getLastLoginType());
  return 1;
}

int clearLoginInfo(lua_State* L) {
  contextOf(L).savedLogin.clearLoginInfo();
  return 0;
}

int saveClientToken(lua_State* L) {
  contextOf(L).savedLogin.saveClientToken(argText(L, 1));
  return 0;
}

int getClientToken(lua_State* L) {
  const std::string token = contextOf(L).savedLogin.getClientToken();
  lua_pushlstring(L, token.data(), token.size());
  return 1;
}

const Binding kGtFunctions[] = {
    {"isAndroidPlatform", isAndroidPlatform, "(): boolean", "True on Android."},
    {"isIOSPlatform", isIOSPlatform, "(): boolean", "True on iPhone and iPad."},
    {"setLastGetServiceTime", setLastGetServiceTime, "(time: integer)",
     "Saves when the service list was fetched."},
    {"getLastGetServiceTime", getLastGetServiceTime, "(): integer",
     "When the service list was last fetched (0: never)."},
    {"saveLastLoginType", saveLastLoginType, "(loginType: integer)",
     "Saves the login type for the next start."},
    {"getLastLoginType", getLastLoginType, "(): integer", "The saved login type."},
    {"clearLoginInfo", clearLoginInfo, "()", "Forgets the login type and the password."},
    {"saveClientToken", saveClientToken, "(token: string)", "Saves the client token."},
    {"getClientToken", getClientToken, "(): string", "The saved client token."},
};

Value newPayIdList(const NewPayIdList& ids) {
  Value t = Value::table();
  t.set("dockpay", ids.dockpay);
  t.set("wintecpay", ids.wintecpay);
  t.set("upipay", ids.upipay);
  t.set("razor", ids.razor);
  t.set("razorpay", ids.razorpay);
  t.set("grePay", ids.grePay);
  t.set("sdkmpurse", ids.sdkmpurse);
  t.set("onionPay", ids.onionPay);
  t.set("teffmedia", ids.teffmedia);
  t.set("razorpaySdk", ids.razorpaySdk);
  return t;
}

// Maps each key text to itself, so a script finds an entry by the constant's text and not by its
// C++ name. A constant left out of this list is absent in Lua.
Value saveKeys() {
  Value t = Value::table();
  for (const char* key : {SaveKeyDef::SAVEKEY_IMEI,
                          SaveKeyDef::SAVE_USERNAME,
                          SaveKeyDef::SAVE_PASSWORD,
                          SaveKeyDef::SAVE_SOUND_SET,
                          SaveKeyDef::SAVE_VIBRATE_SET,
                          SaveKeyDef::SAVE_FBTOKEN,
                          SaveKeyDef::SAVE_FBOPENID,
                          SaveKeyDef::SAVE_FBEXPIRES,
                          SaveKeyDef::SAVE_ServerIP,
                          SaveKeyDef::SAVE_ServerPort,
                          SaveKeyDef::SAVE_ClinetToken,
                          SaveKeyDef::SAVE_LastLoginType,
                          SaveKeyDef::SAVE_UPI_NAME,
                          SaveKeyDef::SAVE_UPI_MOBILE,
                          SaveKeyDef::SAVE_GET_SERVICETIME,
                          SaveKeyDef::SAVE_PAYMENT_NAME,
                          SaveKeyDef::SAVE_PAYMENT_PHONE,
                          SaveKeyDef::SAVE_LHD_SOUND_SET,
                          SaveKeyDef::SAVE_LHD_VIBRATE_SET,
                          SaveKeyDef::SAVE_POKERWAR_SOUND_SET,
                          SaveKeyDef::SAVE_POKERWAR_VIBRATE_SET}) {
    t.set(key, key);
  }
  return t;
}

}  // namespace

void publishGtState(lua_State* L) {
  lua_getglobal(L, "gt");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "gt");
  }
  lua_createtable(L, 0, 3);
  for (const auto& row : kGtMeta) {
    lua_pushcfunction(L, row.fn);
    lua_setfield(L, -2, row.name);
  }
  lua_pushliteral(L, "gt");
  lua_setfield(L, -2, "__name");
  lua_setmetatable(L, -2);
  protectTableMetatable(L, -1);
  lua_pop(L, 1);

  auto& api = detail::runtimeOf(L).api;
#define FELT_GT_RECORD(name, Kind) \
  api.push_back(                   \
      {"gt", #name, "field", #Kind, "A field of the client state, read and written live.", "", Value()});
  FELT_GT_FIELDS(FELT_GT_RECORD)
#undef FELT_GT_RECORD
  api.push_back({"gt", std::string(kLayersStack), "field", "ConstLayers",
                 "The pushed layers, bottom first; a fresh read-only list on each read.", "", Value()});
  api.push_back({"gt", std::string(kEventsListener), "field", "ConstListeners",
                 "The bus's subscriptions, event name -> {target, method} entries oldest first; a fresh "
                 "read-only table on each read (subscribe with registerEventListener).",
                 "", Value()});

  publishFunctions(L, "gt", kGtFunctions);
  Value zOrders = Value::table();
  zOrders.set("TIPS_VIEW", CommonZOrder::TIPS_VIEW);
  zOrders.set("LOADING_TIPS", CommonZOrder::LOADING_TIPS);
  publishValue(L, "gt", "CommonZOrder", zOrders, "Z-orders of popups (9998) and the loading overlay (9999).");
  Value events = Value::table();
  events.set("NETWORK_ERROR", EventType::NETWORK_ERROR);
  publishValue(L, "gt", "EventType", events, "Numeric bus event names.");
  publishValue(L, "gt", "SaveKeyDef", saveKeys(), "Keys of the user-defaults store.");
  publishValue(L, "gt", "newPayIdList", newPayIdList(contextOf(L).gt.newPayIdList),
               "Payment method identifiers.");
}

}  // namespace felt::script
