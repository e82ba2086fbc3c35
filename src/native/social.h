#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "base/liveness.h"
#include "base/value.h"
#include "core/global_state.h"
#include "native/identity.h"
#include "platform/native_bridge.h"

namespace felt {

// Build settings of the social features. The secret is never logged.
struct SocialSettings {
  std::string defaultFacebookId;
  std::string defaultFacebookSecret;
  // The public share page ("/share.php" on the maker's site).
  std::string sharePageUrl;

  // Reads "defaultFacebookId", "defaultFacebookSecret" and "sharePageUrl" of
  // a settings table (gt's `extra`); a missing key stays "".
  static SocialSettings fromSettings(const Value& settings);
};

// What the social calls show: a toast text, and tip texts by name.
struct SocialUi {
  std::function<void(const std::string& text)> Messageage;
  std::function<std::string(std::string_view name)> tip;
};

// Facebook login and sharing, WhatsApp and the share chooser, through the
// host activity on Android only. The methods from doFaceBookLogin on are
// the ones scripts call on the `Sdk` class.
class Social {
 public:
  Social(GlobalState& gt, NativeBridge& bridge, Identity& identity, LineSink& log, SocialSettings settings,
         SocialUi ui);

  // The package's own entries when it carries both, cached once read;
  // otherwise the build's defaults, not cached.
  std::string getFacebookId();
  std::string getFacebookKey();

  // An empty callback is refused with a log line. Each replaces the last.
  void registerFBLoginCallback(NativeCallback callback);
  void registerFBShareCallback(NativeCallback callback);

  std::string getShareContent();
  void shareToWhatsapp();
  void shareToFacebook() {}
  // No text does nothing.
  void shareToChooser(const std::optional<std::string>& text);

  void doFaceBookLogin();
  // Registers a share callback that toasts the outcome, then sends the
  // request; `pathType` defaults to "res".
  void doFaceBookShare(std::int64_t shareType, const std::string& url, const std::string& imgPath,
                       const std::string& caption, const std::string& quote,
                       const std::optional<std::string>& pathType = std::nullopt);
  void doWhatsShare(const std::string& link, const std::string& text);
  void openWhatsAppWithId(const std::string& id);

 private:
  bool packageHasFacebookEntries();
  bool call(const char* method, std::vector<NativeArg> args);
  void registerCallback(const char* method, NativeCallback callback);
  void toast(const std::string& tipName);

  GlobalState& gt_;
  NativeBridge& bridge_;
  Identity& identity_;
  LineSink& log_;
  SocialSettings settings_;
  SocialUi ui_;
  // The share callback stays with the host; it checks this first.
  LifeToken life_;
};

}  // namespace felt
