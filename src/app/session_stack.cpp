/*
 * Builds the session's services from the shell's parts and connects them by callbacks, so that the
 * session code calls out through services and never through the shell itself. The constructor
 * makes the members, then wireUi and wireHooks fill the callback slots that were left empty.
 * createGameSocket uses the result: it gives each new socket its own set of callbacks, which lead
 * back into net, manager and parseLib. Popups from the session and from the sockets both end in
 * showNotice. The newest socket is remembered weakly, so whoever asked for it decides how long it
 * lives.
 */
#include "app/session_stack.h"

#include "app/shell.h"
#include "ui/common_popup.h"
#include "ui/loading_tips_view.h"
#include "ui/toast.h"
#include "update/startup.h"
#include "util/format_text.h"

namespace felt {

namespace {

// Both session notices and the socket's retry notice are CommonPopups with
// one middle button; they all come here.
struct Notice {
  // Both callers fill the fields by position, so their order matters. Swapping two neighbours of
  // the same type, such as smallLayout and closeOnTouchOutside, would still compile and quietly
  // change the popup.
  std::string text;
  int fontSize = 32;
  bool smallLayout = true;
  bool closeOnTouchOutside = false;
  // Unset is passed on as unset, which leaves the choice of opacity to the popup.
  std::optional<int> maskOpacity;
  std::string buttonText;
  bool green = true;
  bool hideCloseButton = true;
  std::function<void()> onPressed;
};

// Takes the notice by value, since its strings and its callback are moved on into the popup's
// arguments.
void showNotice(UiContext& ui, Notice notice) {
  CommonPopupArgs args;
  args.titlePath = CommonPopup::TitleID::notice;
  args.textStr = std::move(notice.text);
  args.fontSize = notice.fontSize;
  args.isLittlePop = notice.smallLayout;
  args.clickBlankClosed = notice.closeOnTouchOutside;
  args.m_opacity = notice.maskOpacity;
  PopupButtonConfig button;
  // An empty text leaves the button's own default caption in place.
  if (!notice.buttonText.empty()) button.btnText = notice.buttonText;
  button.bgColor = notice.green ? CommonPopup::ColorID::green : CommonPopup::ColorID::yellow;
  button.callback = std::move(notice.onPressed);
  args.btnMiddleConfig = std::move(button);
  auto shown = CommonPopup::create(ui, std::move(args));
  // The popup and its close button are both checked, as either may be absent.
  if (shown && notice.hideCloseButton && shown->getCloseBtn()) shown->getCloseBtn()->setVisible(false);
}

}  // namespace

// Members are built in the order the class declares them, and the later ones need the earlier:
// services takes the address of packageDefine, net takes services, and manager takes both services
// and net. Moving a declaration in the header can therefore hand out a member that is not built
// yet.
SessionStack::SessionStack(Shell& shell, DevOptions options)
    : shell_(shell),
      codec(shell.log),
      probuf(codec, shell.log),
      parseLib(codec, shell.log, [&gt = shell.gt] { return gt.writeLog || gt.debugMode; }),
      packageDefine(
          shell.gt, shell.log, PackageHosts::fromSettings(shell.gt.extra),
          [&identity = shell.identity] { return identity.getChannelId(); },
          [&random = shell.random](std::int64_t lo, std::int64_t hi) {
            return getRangeRandom(random, lo, hi);
          }),
      services{
          shell.gt,
          shell.bus,
          shell.userDefault,
          shell.director.getScheduler(),
          shell.clock(),
          shell.log,
          shell.director,
          [this] { return newest_.lock().get(); },
          &packageDefine,
          {},
          {},
          // The run's one module factory is the update services' (the app
          // plugs it in there): the session shows the same modules' scenes.
          ModuleFactory{[&updates = *shell.updates](const std::string& module, const Value& arg) {
                          // The factory is looked up on each call, so one plugged in after this
                          // constructor is still found. Until then no scene is shown and the
                          // answer is false; a member lookup likewise gives an empty Value.
                          return updates.modules.showScene && updates.modules.showScene(module, arg);
                        },
                        [&updates = *shell.updates](const std::string& module, const std::string& member) {
                          return updates.modules.moduleMember ? updates.modules.moduleMember(module, member)
                                                              : Value();
                        }},
          shell.gt.extra.get("razorpayMerchantName").asText(),
          shell.gt.extra.get("razorpayLogoUrl").asText(),
          shell.languageString.language()},
      net(services),
      manager(services, net),
      devOptions(std::move(options)) {
  // The two empty braces in the initialiser of services are its ui and hooks; they are filled
  // here, once the members exist.
  wireUi();
  wireHooks();
  services.hooks.runModuleUpdate = moduleUpdateRunner(shell.updates);
}

SessionStack::~SessionStack() = default;

// The callbacks hold the shell's UiContext by reference and not this object, so they stay usable
// as long as the shell's ui lives.
void SessionStack::wireUi() {
  UiContext& ui = shell_.ui;
  SessionUi& s = services.ui;
  s.showLoadingTips = [&ui](const std::string& text) { showLoadingTips(ui, text); };
  s.removeLoadingTips = [&ui] { removeLoadingTips(ui); };
  s.Messageage = [&ui](const std::string& text) { Messageage(ui, text); };
  s.delayMessageText = [&ui](const std::string& text, double delay) {
    // The session gives the text first and the delay second; the toast takes them the other way
    // round, with the delay as a float.
    delayMessageText(ui, static_cast<float>(delay), text);
  };
  s.showCommonPopup = [&ui](SessionPopup popup) {
    showNotice(ui, Notice{std::move(popup.text), popup.fontSize, popup.smallLayout, popup.closeOnTouchOutside,
                          popup.maskOpacity, std::move(popup.middleButtonText), popup.greenMiddleButton,
                          popup.hideCloseButton, std::move(popup.onMiddle)});
  };
}

void SessionStack::wireHooks() {
  Shell& shell = shell_;
  // The identity is built before the session, so it can be bound directly. Its values are read
  // anew on each call and not stored here.
  Identity& id = shell.identity;
  SessionHooks& h = services.hooks;
  h.getDeviceImei = [&id] { return id.getDeviceImei(); };
  h.getPlatformNumber = [&id] { return static_cast<std::int64_t>(id.getPlatformNumber()); };
  h.getClientVersion = [&id] { return id.getClientVersion(); };
  h.getAppName = [&id] { return id.getAppName(); };
  h.getPackageName = [&id] { return id.getPackageName(); };
  h.getIsSimulator = [&id] { return id.getIsSimulator(); };
  h.getDeviceBrand = [&id] { return id.getDeviceBrand(); };
  h.getSystemModel = [&id] { return id.getSystemModel(); };
  // The services below are the shell's, built after this one; the hooks only
  // run once the shell is complete.
  h.getFacebookId = [&shell] { return shell.social.getFacebookId(); };
  h.getFacebookKey = [&shell] { return shell.social.getFacebookKey(); };
  h.sendClicksData = [](const Value& clickId, std::int64_t count, const std::string& detail) {
    sendClicksData(clickId, count, detail);
  };
  h.doAppsFlyerTrackEvent = [&shell](const std::string& name, const std::string& value) {
    shell.analytics.doAppsFlyerTrackEvent(name, value);
  };
  h.adEventRevenue = [&shell](const Value& token, double amount) {
    shell.analytics.adEventRevenue(token, amount);
  };
  h.updateSeviceNumber = [&shell] { shell.serviceConfigs.updateSeviceNumber(); };
  h.getShopViewConfig = [&shell] { shell.serviceConfigs.getShopViewConfig(); };
  h.getBankConfig = [&shell] { shell.serviceConfigs.getBankConfig(); };
  h.getLocationByGoogleApi = [&shell] { shell.googleLocation.getLocationByGoogleApi(); };
  h.startKZRazorpay = [&shell](RazorpaySheet sheet) {
    shell.paymentSheets.startKZRazorpay(std::move(sheet));
  };
  h.checkPermission = [&shell](const std::string& p) { return shell.permissions.checkPermission(p); };
  h.setLocation = [&shell] {
    // The answer goes back into the same permissions service, whose locationCallback handles the
    // text.
    shell.permissions.setLocation(
        [&shell](const std::string& text) { shell.permissions.locationCallback(text); });
  };
}

// Each call makes a separate client, and the caller must keep the returned pointer, because the
// stack holds only a weak one. Several callbacks capture this stack, so a socket must not run them
// after the stack is gone.
std::shared_ptr<CCGameSocket> SessionStack::createGameSocket() {
  UiContext& ui = shell_.ui;
  GameSocketSeams seams;
  seams.tipInfo = [this](std::string_view key) { return net.tip(key); };
  // Copied from what wireUi set; replacing the functions in services.ui later does not reach
  // sockets already made.
  seams.showLoadingTips = services.ui.showLoadingTips;
  seams.removeLoadingTips = services.ui.removeLoadingTips;
  seams.showCommonPopup = [&ui](RetryPopupRequest request) {
    // The false is closeOnTouchOutside: a touch beside the retry popup does not close it.
    showNotice(ui, Notice{std::move(request.text), request.fontSize, request.smallLayout, false,
                          request.maskOpacity, std::move(request.middleButtonText), request.greenMiddleButton,
                          request.hideCloseButton, std::move(request.onPressed)});
  };
  seams.reLogin = [this] { manager.reLogin(); };
  seams.runningSceneClassName = [&director = shell_.director] {
    Scene* scene = director.getRunningScene();
    return scene ? scene->getClassName() : std::string();
  };
  // Goes through the module factory, so it does nothing while no showScene is plugged in. The
  // result is not looked at.
  seams.showLoginScene = [this] { services.modules.showScene(kLoginSceneModule, Value()); };
  seams.parseProbufMsg = [this](const Value& msgTbl, std::string_view name) {
    parseLib.parseProbufMsg(msgTbl, name);
  };
  // Both come from the shell's configuration, which lets a run put its own connections and name
  // lookup in place of the usual ones.
  seams.openSocket = shell_.openSocket;
  seams.resolveHost = shell_.resolveHost;
  std::shared_ptr<CCGameSocket> socket =
      CCGameSocket::create(GameSocketServices{shell_.gt, shell_.bus, shell_.director.getScheduler(),
                                              shell_.clock(), shell_.log, shell_.host(), probuf},
                           std::move(seams));
  socket->setTrace(&shell_.trace);
  // On the manual clock (a recorded or replayed run, a test) a tick's reading
  // ends by that clock, which stands still within a tick: what a tick reads
  // follows from the bytes waiting, not from how fast this machine decodes
  // them, so a tape replays alike on a slower one.
  if (shell_.manualClock()) socket->setReadClock(shell_.clock());
  // From here the session's socket getter returns this client instead of an earlier one, even if
  // that one is still alive. Once the last owner lets go, the getter returns null.
  newest_ = socket;
  return socket;
}

}  // namespace felt
