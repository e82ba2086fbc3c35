/*
 * Applies a table of build settings to GlobalState and reports whether all of it was usable.
 * applyBuildSettings matches names against kSettings, whose member pointers tell assignField which
 * field to write, and Assign stores a value only when its kind suits that field. A nested
 * debugChannelApk table goes through applyDebugChannelApk, and other unknown names are kept in
 * extra. A bad entry is logged and leaves its field as it was, and the walk goes on.
 */
#include "core/global_state.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string_view>
#include <variant>

namespace felt {

namespace {

using Field = std::variant<bool GlobalState::*, int GlobalState::*, std::string GlobalState::*>;

struct Setting {
  std::string_view key;
  Field field;
};

// Names are compared exactly, including case; apart from debugChannelApk, a name absent here lands
// in gt.extra instead of a field.
const Setting kSettings[] = {
    {"debugMode", &GlobalState::debugMode},
    {"usePublish", &GlobalState::usePublish},
    {"useFixIp", &GlobalState::useFixIp},
    {"clientNewVerion", &GlobalState::clientNewVerion},
    {"clientTempApkName", &GlobalState::clientTempApkName},
    {"forceUpdate", &GlobalState::forceUpdate},
    {"simulatorDisable", &GlobalState::simulatorDisable},
    {"curTimeStampIndia", &GlobalState::curTimeStampIndia},
    {"debugHeart", &GlobalState::debugHeart},
    {"googlePlayApk", &GlobalState::googlePlayApk},
    {"autoChangeIpMax", &GlobalState::autoChangeIpMax},
    {"autoChangeIp", &GlobalState::autoChangeIp},
    {"agreeProfile", &GlobalState::agreeProfile},
    {"customer", &GlobalState::customer},
    {"maxLogNum", &GlobalState::maxLogNum},
    {"isCanSwitchLanguage", &GlobalState::isCanSwitchLanguage},
    {"releaseMemory", &GlobalState::releaseMemory},
    {"printMemoryInfo", &GlobalState::printMemoryInfo},
    {"MASK_LAYER_OPACITY", &GlobalState::MASK_LAYER_OPACITY},
    {"fontNormal", &GlobalState::fontNormal},
    {"defaultPackageName", &GlobalState::defaultPackageName},
    {"facebookId", &GlobalState::facebookId},
    {"facebookKey", &GlobalState::facebookKey},
};

std::optional<int> asInt(const Value& v) {
  if (!v.isNumber()) return std::nullopt;
  double d = v.asNumber();
  // The range is checked before the cast: 5.0 gives 5, while 5.5, 3000000000 and infinity give
  // nothing.
  if (!std::isfinite(d) || d != std::floor(d) || d < INT_MIN || d > INT_MAX) return std::nullopt;
  return static_cast<int>(v.asInteger());
}

// Stores `value` into `target` when its kind fits; never logs the value,
// since some settings are secrets.
struct Assign {
  const Value& value;
  bool operator()(bool& target) const {
    if (!value.isBoolean()) return false;
    target = value.asBool();
    return true;
  }
  bool operator()(int& target) const {
    auto i = asInt(value);
    if (!i) return false;
    target = *i;
    return true;
  }
  bool operator()(std::string& target) const {
    if (!value.isText()) return false;
    target = value.asText();
    return true;
  }
};

bool assignField(GlobalState& gt, const Field& field, const Value& value) {
  // The type of gt.*member picks the Assign overload, so a bool field given the integer 1 is
  // refused, not converted.
  return std::visit([&](auto member) { return Assign{value}(gt.*member); }, field);
}

bool applyDebugChannelApk(DebugChannelApk& record, const Value& table, LineSink& log) {
  bool ok = true;
  auto reject = [&](std::string_view key) {
    log.line(fmt::format("build settings: debugChannelApk.{} has the wrong kind, kept the default", key));
    ok = false;
  };
  // The caller must have checked that this is a table, as applyBuildSettings does, since asTable
  // gives nullptr for other kinds.
  for (const auto& [key, value] : *table.asTable()) {
    Assign fits{value};
    const std::string& name = key.asText();
    // An unknown name yields true, so it is passed over without a log line or a failed result,
    // unlike a known name with the wrong kind.
    bool stored = name == "useDebug"      ? fits(record.useDebug)
                  : name == "channelId"   ? fits(record.channelId)
                  : name == "appName"     ? fits(record.appName)
                  : name == "packageName" ? fits(record.packageName)
                                          : true;
    if (!stored) reject(name);
  }
  return ok;
}

}  // namespace

bool applyBuildSettings(GlobalState& gt, const Value& settings, LineSink& log) {
  const Table* table = settings.asTable();
  if (!table) {
    if (!settings.isNil()) log.line("build settings: not a table, defaults kept");
    // Nil settings count as success with the defaults in place; any other kind that is not a table
    // is a failure.
    return settings.isNil();
  }
  bool ok = true;
  for (const auto& [key, value] : *table) {
    if (!key.isText()) {
      log.line(fmt::format("build settings: key {} is not a name, skipped", key.toText()));
      ok = false;
      continue;
    }
    const std::string& name = key.asText();
    if (name == "debugChannelApk") {
      if (value.isTable()) {
        // The call stands before "&& ok" so that the record is applied even after an earlier entry
        // failed.
        ok = applyDebugChannelApk(gt.debugChannelApk, value, log) && ok;
      } else {
        log.line("build settings: debugChannelApk has the wrong kind, kept the default");
        ok = false;
      }
      continue;
    }
    const Setting* setting = nullptr;
    for (const Setting& s : kSettings) {
      if (s.key == name) setting = &s;
    }
    if (!setting) {
      gt.extra.set(key, value);
      continue;
    }
    if (!assignField(gt, setting->field, value)) {
      log.line(fmt::format("build settings: {} has the wrong kind, kept the default", name));
      ok = false;
    }
  }
  return ok;
}

}  // namespace felt
