#include "app/live_session.h"

#include "net/proto_folder.h"
#include "ui/common_popup.h"
#include "ui/loading_tips_view.h"
#include "ui/toast.h"
#include "util/format_text.h"

namespace felt {

namespace {

// The notices the session and the socket ask for are CommonPopups with one
// middle button; both come here.
void showNotice(UiContext& ui, CommonPopupArgs args, const std::string& buttonText, bool green,
                std::function<void()> onPressed, bool hideCloseButton) {
  PopupButtonConfig button;
  // An empty text leaves the button config's own default in place.
  if (!buttonText.empty()) button.btnText = buttonText;
  button.bgColor = green ? CommonPopup::ColorID::green : CommonPopup::ColorID::yellow;
  button.callback = std::move(onPressed);
  args.btnMiddleConfig = std::move(button);
  auto shown = CommonPopup::create(ui, std::move(args));
  // Both the popup and its close button can be null here, so each is checked before hiding.
  if (shown && hideCloseButton && shown->getCloseBtn()) shown->getCloseBtn()->setVisible(false);
}

}  // namespace

std::optional<AddressRecord> parseProxyAddress(const std::string& text) {
  // The last colon splits, so "::1:9000" gives "::1" and "9000", while "host:" and ":9000" give
  // nothing. The port stays text and is not checked to be a number.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  return AddressRecord{text.substr(0, colon), text.substr(colon + 1)};
}

// Members are initialised in the order the class declares them, whatever the order here. net_ is
// still null when paymentSheets_ and googleLocation_ receive their lambdas, so those may run only
// once the body has created it.
LiveSession::LiveSession(Shell& shell, AddressRecord proxy, StandInLogin login)
    : shell_(shell),
      codec_(shell.log),
      probuf_(codec_, shell.log),
      parseLib_(codec_, shell.log, [&gt = shell.gt] { return gt.debugMode; }),
      packageDefine_(
          shell.gt, shell.log, PackageHosts::fromSettings(shell.gt.extra),
          [&identity = shell.identity] { return identity.getChannelId(); },
          [&random = shell.random](std::int64_t lo, std::int64_t hi) {
            return getRangeRandom(random, lo, hi);
          }),
      services_{shell.gt,
                shell.bus,
                shell.userDefault,
                shell.director.getScheduler(),
                shell.clock(),
                shell.log,
                shell.director,
                [this] { return socket_.get(); },
                &packageDefine_,
                {},
                {},
                {},
                shell.gt.extra.get("razorpayMerchantName").asText(),
                shell.gt.extra.get("razorpayLogoUrl").asText(),
                shell.languageString.language()},
      serviceConfigs_(shell.gt, shell.httpJson, packageDefine_, shell.savedLogin, shell.clock(), shell.random,
                      shell.log),
      paymentSheets_(shell.gt, shell.host(), shell.identity, shell.log,
                     [this](const Value& body) { net_->sendReqRazorPayKey(body); }),
      googleLocation_(shell.gt, shell.identity, shell.httpJson, shell.log,
                      GeolocationSettings::fromSettings(shell.gt.extra),
                      [this](const Value& body) { net_->sendReqPushLBSInfo(body); }),
      proxy_(std::move(proxy)),
      login_(std::move(login)) {
  services_.modules = loginStartingModules();
  registerProtoFolder(codec_, shell.files, "proto/", shell.log);
  // Has to come before createSocket, which copies two of these callbacks out of services_.ui and
  // would otherwise copy them unset.
  wireUi();
  wireHooks();
  createSocket();
  net_ = std::make_unique<NetManager>(services_);
  manager_ = std::make_unique<CCManager>(services_, *net_);
}

// Implicit destruction would take login_ back through serviceConfigs_ before the manager, although
// the hooks in services_ still call into some of them.
LiveSession::~LiveSession() {
  // The manager and registry unhook from the bus and socket before those go.
  manager_.reset();
  net_.reset();
  socket_.reset();
}

void LiveSession::wireUi() {
  // The callbacks capture the shell's UiContext and not this session, so they are valid for as
  // long as the shell lives.
  UiContext& ui = shell_.ui;
  SessionUi& s = services_.ui;
  s.showLoadingTips = [&ui](const std::string& text) { showLoadingTips(ui, text); };
  s.removeLoadingTips = [&ui] { removeLoadingTips(ui); };
  s.Messageage = [&ui](const std::string& text) { Messageage(ui, text); };
  s.delayMessageText = [&ui](const std::string& text, double delay) {
    // The session passes the text first and the delay second; the UI function wants them the other
    // way round.
    delayMessageText(ui, static_cast<float>(delay), text);
  };
  s.showCommonPopup = [&ui](SessionPopup popup) {
    CommonPopupArgs args;
    args.textStr = popup.text;
    args.fontSize = popup.fontSize;
    args.clickBlankClosed = popup.closeOnTouchOutside;
    args.m_opacity = popup.maskOpacity;
    showNotice(ui, std::move(args), popup.middleButtonText, popup.greenMiddleButton,
               std::move(popup.onMiddle), popup.hideCloseButton);
  };
}

void LiveSession::wireHooks() {
  Identity& id = shell_.identity;
  SessionHooks& h = services_.hooks;
  h.getDeviceImei = [&id] { return id.getDeviceImei(); };
  h.getPlatformNumber = [&id] { return static_cast<std::int64_t>(id.getPlatformNumber()); };
  h.getClientVersion = [&id] { return id.getClientVersion(); };
  h.getAppName = [&id] { return id.getAppName(); };
  h.getPackageName = [&id] { return id.getPackageName(); };
  h.getFacebookId = [this] { return shell_.social.getFacebookId(); };
  h.getFacebookKey = [this] { return shell_.social.getFacebookKey(); };
  h.getIsSimulator = [&id] { return id.getIsSimulator(); };
  h.getDeviceBrand = [&id] { return id.getDeviceBrand(); };
  h.getSystemModel = [&id] { return id.getSystemModel(); };
  // The only hook that captures nothing: it calls a free function, not a shell service or a
  // member.
  h.sendClicksData = [](const Value& clickId, std::int64_t count, const std::string& detail) {
    sendClicksData(clickId, count, detail);
  };
  h.doAppsFlyerTrackEvent = [this](const std::string& name, const std::string& value) {
    shell_.analytics.doAppsFlyerTrackEvent(name, value);
  };
  h.adEventRevenue = [this](const Value& token, double amount) {
    shell_.analytics.adEventRevenue(token, amount);
  };
  h.updateSeviceNumber = [this] { serviceConfigs_.updateSeviceNumber(); };
  h.getShopViewConfig = [this] { serviceConfigs_.getShopViewConfig(); };
  h.getBankConfig = [this] { serviceConfigs_.getBankConfig(); };
  h.getLocationByGoogleApi = [this] { googleLocation_.getLocationByGoogleApi(); };
  h.startKZRazorpay = [this](RazorpaySheet sheet) { paymentSheets_.startKZRazorpay(std::move(sheet)); };
  h.checkPermission = [this](const std::string& p) { return shell_.permissions.checkPermission(p); };
  h.setLocation = [this] {
    // The reported text goes back to the same Permissions object. The inner callback captures that
    // object and not this, so it does not depend on the session still being there when the text
    // arrives.
    Permissions& permissions = shell_.permissions;
    permissions.setLocation([&permissions](const std::string& text) { permissions.locationCallback(text); });
  };
}

void LiveSession::createSocket() {
  UiContext& ui = shell_.ui;
  GameSocketSeams seams;
  // net_ does not exist yet when this seam is made, so the socket must not ask for a tip before
  // the constructor has gone on to build it. The same holds for manager_ in reLogin.
  seams.tipInfo = [this](std::string_view key) { return net_->tip(key); };
  seams.showLoadingTips = services_.ui.showLoadingTips;
  seams.removeLoadingTips = services_.ui.removeLoadingTips;
  // Unlike the session's popup, this one passes on a small-layout flag and leaves clickBlankClosed
  // at its default.
  seams.showCommonPopup = [&ui](RetryPopupRequest request) {
    CommonPopupArgs args;
    args.textStr = request.text;
    args.fontSize = request.fontSize;
    args.isLittlePop = request.smallLayout;
    args.m_opacity = request.maskOpacity;
    showNotice(ui, std::move(args), request.middleButtonText, request.greenMiddleButton,
               std::move(request.onPressed), request.hideCloseButton);
  };
  seams.reLogin = [this] { manager_->reLogin(); };
  seams.runningSceneClassName = [&director = shell_.director] {
    Scene* scene = director.getRunningScene();
    // With no scene running the answer is an empty name.
    return scene ? scene->getClassName() : std::string();
  };
  // This goes through the wrapped showScene, so it would also start the login if the login scene
  // had not been shown before; later showings only switch the scene.
  seams.showLoginScene = [this] { services_.modules.showScene(kLoginSceneModule, Value()); };
  seams.parseProbufMsg = [this](const Value& msgTbl, std::string_view name) {
    parseLib_.parseProbufMsg(msgTbl, name);
  };
  socket_ = CCGameSocket::create(GameSocketServices{shell_.gt, shell_.bus, shell_.director.getScheduler(),
                                                    shell_.clock(), shell_.log, shell_.host(), probuf_},
                                 std::move(seams));
  // The trace is lent by pointer and remains the shell's, so the shell has to outlive the socket.
  socket_->setTrace(&shell_.trace);
}

ModuleFactory LiveSession::loginStartingModules() {
  ModuleFactory modules = standInModules(shell_.director);
  modules.showScene = [this, show = modules.showScene](const std::string& module, const Value& arg) {
    if (!show(module, arg)) return false;
    // The flag is set before the timer is scheduled, so showing the login scene twice in one frame
    // still gives one login. A showing that fails has already returned above and leaves the flag
    // clear for the next try.
    if (module == kLoginSceneModule && !loginStarted_) {
      loginStarted_ = true;
      shell_.gt.LoginServer = proxy_;
      // Timers run after the frame's scene switch, so this runs on the login scene.
      shell_.director.getScheduler().scheduleOnce(
          [this](float) {
            // connected_ stays unset until the login reports, which lets callers tell "not tried
            // yet" from "failed".
            runStandInLogin(login_, services_, *net_, *manager_, [this](bool ok) { connected_ = ok; });
          },
          0);
    }
    return true;
  };
  // showScene holds this, so a copy of the factory must not be used after the session is gone.
  return modules;
}

}  // namespace felt
