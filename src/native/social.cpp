/*
 * Passes Facebook, WhatsApp and share-chooser requests to the host activity and hands the host's
 * answers back. The public calls end in one private call helper, which does nothing off Android
 * and logs a host failure by method name. Login and share callbacks are registered with the host
 * separately from the request, so they have to be in place before the request goes out. The
 * Facebook id and secret come from the shared global state first, then from the package, then from
 * the build settings.
 */
#include "native/social.h"

#include "base/json.h"
#include "platform/host_classes.h"

namespace felt {

SocialSettings SocialSettings::fromSettings(const Value& settings) {
  SocialSettings s;
  s.defaultFacebookId = settings.get("defaultFacebookId").asText();
  s.defaultFacebookSecret = settings.get("defaultFacebookSecret").asText();
  s.sharePageUrl = settings.get("sharePageUrl").asText();
  return s;
}

Social::Social(GlobalState& gt, NativeBridge& bridge, Identity& identity, LineSink& log,
               SocialSettings settings, SocialUi ui)
    : gt_(gt),
      bridge_(bridge),
      identity_(identity),
      log_(log),
      settings_(std::move(settings)),
      ui_(std::move(ui)) {}

// The identity reports a missing entry as the text "nil". Both entries must be there, so with id
// "123" and secret "nil" both getters skip the package and the id and secret are not mixed from
// two sources.
bool Social::packageHasFacebookEntries() {
  return identity_.getPackFacebookId() != "nil" && identity_.getPackFacebookSecret() != "nil";
}

std::string Social::getFacebookId() {
  if (!gt_.facebookId.empty()) return gt_.facebookId;
  // Writing the package's id into the global state makes the first line answer from then on. The
  // fallback below is not stored, so the package is asked again on the next call.
  if (packageHasFacebookEntries()) {
    log_.line("getFacebookId: the id comes from the package");
    gt_.facebookId = identity_.getPackFacebookId();
    return gt_.facebookId;
  }
  return settings_.defaultFacebookId;
}

std::string Social::getFacebookKey() {
  if (!gt_.facebookKey.empty()) return gt_.facebookKey;
  if (packageHasFacebookEntries()) {
    log_.line("getFacebookKey: the secret comes from the package");
    gt_.facebookKey = identity_.getPackFacebookSecret();
    return gt_.facebookKey;
  }
  return settings_.defaultFacebookSecret;
}

bool Social::call(const char* method, std::vector<NativeArg> args) {
  // Off Android this is a silent false; on Android a failed call leaves a log line with the method
  // name but not the arguments.
  if (!gt_.isAndroidPlatform()) return false;
  NativeResult answer = bridge_.callStaticMethod(host::kActivity, method, args);
  if (!answer.ok) log_.line(std::string(method) + ": host call failed");
  return answer.ok;
}

void Social::registerCallback(const char* method, NativeCallback callback) {
  if (!callback) {
    log_.line(std::string(method) + ": the callback is not a function, not passed on");
    return;
  }
  call(method, {std::move(callback)});
}

void Social::registerFBLoginCallback(NativeCallback callback) {
  registerCallback("setfbLoginCallbackFunc", std::move(callback));
}

void Social::registerFBShareCallback(NativeCallback callback) {
  registerCallback("setfbShareCallbackFunc", std::move(callback));
}

std::string Social::getShareContent() {
  const Value id = gt_.userInfo.get("UserID");
  // A numeric UserID is turned into digits explicitly, so 1001 gives "Enter my Invite code:1001
  // and win cash together! " and then the page address. Other values go through asText.
  const std::string userId = id.isNumber() ? std::to_string(id.asInteger()) : id.asText();
  return "Enter my Invite code:" + userId + " and win cash together! " + settings_.sharePageUrl;
}

void Social::shareToWhatsapp() {
  // The link argument stays empty because the share text already ends with the page address.
  call("whatsAppShare", {std::string(), getShareContent()});
}

void Social::shareToChooser(const std::optional<std::string>& text) {
  // The platform is tested here as well as in call, so that other platforms do not log "failed"
  // for a share that was not tried.
  if (!text || !gt_.isAndroidPlatform()) return;
  log_.line(call("shareToChooser", {*text}) ? "shareToChooser: done" : "shareToChooser: failed");
}

void Social::toast(const std::string& tipName) {
  if (ui_.Messageage && ui_.tip) ui_.Messageage(ui_.tip(tipName));
}

void Social::doFaceBookLogin() {
  call("FBLogin", {});
}

void Social::doFaceBookShare(std::int64_t shareType, const std::string& url, const std::string& imgPath,
                             const std::string& caption, const std::string& quote,
                             const std::optional<std::string>& pathType) {
  // Registered ahead of the doShare call, so the outcome has a receiver by the time the host
  // reports it. The lambda holds a bare this, so the watch must be tested before toast touches any
  // member.
  registerFBShareCallback([this, watch = life_.watch()](const std::string& outcome) {
    if (watch.destroyed()) return;
    toast(outcome == "success" ? "ShareSuc" : outcome == "cancel" ? "ShareCancel" : "ShareError");
  });
  if (!gt_.isAndroidPlatform()) return;
  Value request = Value::table();
  request.set("shareType", shareType);
  request.set("shareUrl", url);
  request.set("imgPath", imgPath);
  request.set("pathType", pathType.value_or("res"));
  request.set("caption", caption);
  request.set("Quote", quote);
  const std::string json = toJson(request);
  log_.line("doFaceBookShare " + json);
  call("doShare", {json});
}

void Social::doWhatsShare(const std::string& link, const std::string& text) {
  call("whatsAppShare", {link, text});
}

void Social::openWhatsAppWithId(const std::string& id) {
  call("openWhatsApp", {id});
}

}  // namespace felt
