#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "base/value.h"

namespace felt {

class CCGameSocket;
class CCPackageDefine;
class Director;
class EventBus;
struct GlobalState;
class Scheduler;
class UserDefault;
class Clock;

// The updated modules the session creates or returns to. The script host
// fills the factory with Lua modules; until then the app and the tests plug
// C++ stand-ins in.
inline constexpr const char* kLoginSceneModule = "llogin/CCLoginScene";
inline constexpr const char* kMainSceneModule = "lmain/CCMainScene";
inline constexpr const char* kCreatePlaySceneModule = "app/views/PlayScene/CreatePlayScene";
inline constexpr const char* kUtilModule = "util";

struct ModuleFactory {
  // Builds the module's scene (its `create` with `arg`) and runs it; false
  // when the module is missing.
  std::function<bool(const std::string& module, const Value& arg)> showScene;
  // A member of a module's table (util's adEvent); nil when missing.
  std::function<Value(const std::string& module, const std::string& member)> moduleMember;
};

// A small common notice as the session asks for it; the UI kit shows it.
struct SessionPopup {
  std::string title = "notice";
  std::string text;
  int fontSize = 32;
  // "" keeps the layout's own caption.
  std::string middleButtonText;
  bool greenMiddleButton = true;
  bool closeOnTouchOutside = false;
  bool hideCloseButton = true;
  // The little popup layout: both session notices (a failed connect and a
  // lost network) are small.
  bool smallLayout = true;
  // Unset: the popup's default mask.
  std::optional<int> maskOpacity;
  // Runs when the middle button is pressed, before the popup closes.
  std::function<void()> onMiddle;
};

// The UI kit's toasts, loading overlay and popups.
struct SessionUi {
  std::function<void(const std::string& text)> showLoadingTips;
  std::function<void()> removeLoadingTips;
  // The 3-second toast; an empty text shows nothing.
  std::function<void(const std::string& text)> Messageage;
  std::function<void(const std::string& text, double delay)> delayMessageText;
  std::function<void(SessionPopup popup)> showCommonPopup;
};

// Arguments of the native payment sheet, in the order the sheet takes them.
struct RazorpaySheet {
  std::string key;
  std::string merchantName;
  std::string description;
  std::string logoUrl;
  std::string orderId;
  std::string themeColor;
  std::string currency;
  std::string amount;
  std::string prefillEmail;
  std::string prefillContact;
  bool useLogo = false;
  std::function<void(const std::string& result)> onResult;
};

// Functions other layers build (identity, analytics, location, shop, module
// update). The app fills them; an empty one is skipped with a log line, so
// the order of the calls is fixed here whatever is wired.
struct SessionHooks {
  std::function<std::string()> getDeviceImei;
  std::function<std::int64_t()> getPlatformNumber;
  std::function<std::string()> getClientVersion;
  std::function<std::string()> getAppName;
  std::function<std::string()> getPackageName;
  std::function<std::string()> getFacebookId;
  std::function<std::string()> getFacebookKey;
  std::function<bool()> getIsSimulator;
  std::function<std::string()> getDeviceBrand;
  std::function<std::string()> getSystemModel;

  std::function<void(const Value& clickId, std::int64_t count, const std::string& detail)> sendClicksData;
  std::function<void(const std::string& name, const std::string& value)> doAppsFlyerTrackEvent;
  std::function<void(const Value& token, double amount)> adEventRevenue;

  std::function<void()> updateSeviceNumber;
  std::function<void()> getLocationByGoogleApi;
  std::function<void()> getShopViewConfig;
  std::function<void()> getBankConfig;
  std::function<void(RazorpaySheet sheet)> startKZRazorpay;
  std::function<bool(const std::string& permission)> checkPermission;
  std::function<void()> setLocation;

  // Runs the module update scene for `modules`; `onComplete` when all succeed.
  std::function<void(const std::string& modules, std::function<void()> onComplete)> runModuleUpdate;
};

// What NetManager, CCManager and Controller work with; all outlive them.
struct SessionServices {
  GlobalState& gt;
  EventBus& bus;
  UserDefault& store;
  Scheduler& scheduler;
  const Clock& clock;
  LineSink& log;
  Director& director;
  // The current socket client (gt's gameSocket); null before one exists.
  std::function<CCGameSocket*()> gameSocket;
  // The proxy address book; null when none was handed over.
  CCPackageDefine* packageDefine = nullptr;
  SessionUi ui;
  SessionHooks hooks;
  ModuleFactory modules;
  // Build settings of the payment sheet.
  std::string razorpayMerchantName;
  std::string razorpayLogoUrl;
  // The run's display language (languageString's `language`), chosen once by
  // whoever owns the services: the message tables and the controller's texts
  // both follow it.
  std::string language = "English";
};

}  // namespace felt
