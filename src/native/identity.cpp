/*
 * Answers questions about the installed package and the device by asking the Android host, with a
 * fallback for each when no usable answer comes. Text queries go through ask, and those worth
 * keeping go through cached, which stores the answer in a field of the shared gt. The channel id
 * is kept in gt as well, while the device mark is saved in the user defaults and so outlasts the
 * run.
 */
#include "native/identity.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/host_classes.h"

namespace felt {

namespace {

// A channel id must be a whole decimal number in range; surrounding blanks
// are allowed, anything else is no answer.
std::optional<int> decimal(std::string_view text) {
  // " +12 " gives 12 and "12a" gives nothing, because the parse must stop exactly at the end of
  // the text. The plus sign is removed by hand since std::from_chars does not accept one. A number
  // too large for int is reported as an error and also gives nothing.
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

Identity::Identity(GlobalState& gt, NativeBridge& bridge, UserDefault& store, LineSink& log,
                   const Clock& clock, Random& random)
    : gt_(gt), bridge_(bridge), store_(store), log_(log), clock_(clock), random_(random) {}

std::optional<std::string> Identity::ask(const char* method, std::vector<NativeArg> args) {
  if (!gt_.isAndroidPlatform()) return std::nullopt;
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, method, args);
  if (!answer.ok || !answer.value.isText()) return std::nullopt;
  return answer.value.asText();
}

// An empty `field` means "not known yet". A fallback is returned without being stored, so a later
// call asks the host again. `needsAnswer` makes an empty answer count as none, and a null
// `logName` keeps the value out of the log.
std::string Identity::cached(std::string& field, const char* method, bool needsAnswer, const char* logName,
                             const std::string& fallback) {
  if (!field.empty()) return field;
  std::optional<std::string> answer = ask(method);
  if (!answer || (needsAnswer && answer->empty())) return fallback;
  field = *answer;
  if (logName) log_.line(std::string(logName) + ": " + field);
  return field;
}

Value Identity::getMetaData(const Value& key) {
  if (!key.isText() || !gt_.isAndroidPlatform()) return "";
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, "getMetaData", {key.asText()});
  if (!answer.ok) return "";
  return answer.value;
}

std::string Identity::getPackUniIdStr() {
  return getMetaData("UNI_ID").toText();
}
std::string Identity::getPackFacebookId() {
  return getMetaData("FB_ID").toText();
}
std::string Identity::getPackFacebookSecret() {
  return getMetaData("FB_SECRET").toText();
}

int Identity::getChannelId() {
  // 0 stands for "not known yet", so a channel that came out as 0 is asked for again on the next
  // call.
  if (gt_.channelId != 0) {
    log_.line("channelId: " + std::to_string(gt_.channelId));
    return gt_.channelId;
  }
  int channelId = 0;
  if (std::optional<std::string> answer = ask("getChannelId")) {
    if (std::optional<int> number = decimal(*answer)) {
      channelId = *number;
    } else {
      log_.line("getChannelId: the host's answer is not a decimal number, channel 0");
    }
  }
  log_.line("channelId: " + std::to_string(channelId));
  gt_.channelId = channelId;
  return channelId;
}

std::string Identity::getClientVersion() {
  // The fallback is the same gt field, which is empty whenever the host gets asked; a version
  // already set in gt is returned at once.
  return cached(gt_.clientVersion, "getClientVersion", false, "clientVersion", gt_.clientVersion);
}

std::string Identity::getAppName() {
  return cached(gt_.appName, "getAppName", false, nullptr, "");
}

std::string Identity::getPackageName() {
  return cached(gt_.packageName, "getCurrentPackageName", true, "packageName", gt_.defaultPackageName);
}

std::string Identity::getDeviceBrand() {
  return cached(gt_.deviceBrand, "getDeviceBrand", true, "deviceBrand", "");
}

std::string Identity::getSystemModel() {
  return cached(gt_.systemModel, "getSystemModel", true, "systemModel", "");
}

std::string Identity::getKeyHash() {
  // Without an answer this gives the text "nil", where the device queries below give an empty
  // text.
  return ask("getKeyHash").value_or("nil");
}
std::string Identity::getDeviceBoardName() {
  return ask("getDeviceBoardName").value_or("");
}
std::string Identity::getDeviceBootLoader() {
  return ask("getDeviceBootLoader").value_or("");
}
std::string Identity::getBaseband_Ver() {
  return ask("getBaseband_Ver").value_or("");
}
std::optional<std::string> Identity::getPhoneMccAndMnc() {
  return ask("getPhoneMccAndMnc");
}

// The answer is only logged. An empty version sorts below "1.1.2" as well, so nothing is asked
// while the version is unknown.
void Identity::getVersionCodeAndName() {
  // Version texts compare byte by byte: "1.1.10" sorts below "1.1.2".
  if (getClientVersion() < "1.1.2") return;
  if (std::optional<std::string> answer = ask("getVersionCodeAndName")) {
    log_.line("getVersionCodeAndName: " + *answer);
  }
}

std::string Identity::getDeviceImei() {
  // The text "null" marks that no mark has been saved.
  std::string saved = store_.getStringForKey(SaveKeyDef::SAVEKEY_IMEI, "null");
  if (saved != "null") return saved;
  const char* tag = gt_.isAndroidPlatform() ? "KA" : gt_.isIOSPlatform() ? "KI" : "KZ";
  // On Android at second 1700000000 with random number 4321 the mark is "KA17000000004321".
  std::string mark = tag + std::to_string(static_cast<std::int64_t>(std::floor(clock_.now()))) +
                     std::to_string(getRangeRandom(random_, 1000, 9999));
  // A non-empty Android id takes the place of the generated mark.
  if (std::optional<std::string> androidId = ask("getAndroidId"); androidId && !androidId->empty()) {
    mark = *androidId;
  }
  // Whichever mark was chosen is final: a generated one stays even if the host could give an
  // Android id later.
  store_.setStringForKey(SaveKeyDef::SAVEKEY_IMEI, mark);
  return mark;
}

int Identity::getPlatformNumber() {
  // The hook can be replaced, so an empty function is tested for and counts as "not a simulator".
  return getIsSimulator && getIsSimulator() ? -1 : 0;
}

}  // namespace felt
