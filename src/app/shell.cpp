/*
 * Builds the parts of a run and ties them together, then serves them once per frame. The
 * constructor creates everything in dependency order, from clock and host through files, director
 * and log up to the session and the script host, and passes later parts to earlier ones as
 * callbacks. After that pumpServices is the heartbeat: the loop calls it so that finished
 * background work is delivered on the loop's thread. The trace is shared by most of this, and its
 * rows carry the director's time. The destructor ends the director while the other parts are still
 * alive.
 */
#include "app/shell.h"

#include <SDL.h>

#include <iostream>

#include "platform/scripted_host.h"
#include "session/net_tables.h"
#include "ui/toast.h"
#include "util/language_string.h"

namespace felt {

namespace {

// The constructor casts the result back to ManualClock, so manualClock_ is null for a real clock.
// That pointer owns nothing; clock_ does.
std::unique_ptr<Clock> makeClock(bool manual) {
  if (manual) return std::make_unique<ManualClock>();
  return std::make_unique<RealClock>();
}

// Phones get a scripted host standing in for the native one; the desktop has
// none, so every native call takes its fallback.
std::unique_ptr<AudioEngine> makeAudio(const FileUtils& files, LineSink& log, bool allowDevice) {
  // The result must not be null, as the constructor dereferences it for the sound engine; without
  // a device a silent engine takes its place.
  return allowDevice ? AudioEngine::create(files, log) : AudioEngine::createSilent(files, log);
}

std::unique_ptr<NativeBridge> makeHost(TargetPlatform platform) {
  switch (platform) {
    case TargetPlatform::Android:
    case TargetPlatform::IPhone:
    case TargetPlatform::IPad:
      return std::make_unique<ScriptedHost>();
    // A platform not named above is treated as the desktop.
    default:
      return std::make_unique<DesktopHost>();
  }
}

// Only Android vibrates through the host. The iPhone and iPad get the desktop vibrator although
// their host is a scripted one.
std::unique_ptr<Vibrator> makeVibrator(TargetPlatform platform, NativeBridge& host) {
  if (platform == TargetPlatform::Android) return std::make_unique<HostVibrator>(host);
  return std::make_unique<DesktopVibrator>();
}

}  // namespace

// Construction follows the declaration order in the class, so an initialiser may use at once only
// what is declared earlier. Lambdas that capture this may name later members, provided nobody
// calls them before those exist. applyBuildSettings runs as the initialiser of settingsApplied_ so
// that gt.extra and isCanSwitchLanguage hold the build settings before languageString, analytics,
// social and the session read them. The http reference points into http_, which is either the
// configured client or a plain HttpClient. The session receives the whole shell while the services
// after it are still unbuilt.
Shell::Shell(const ShellConfig& config)
    : clock_(makeClock(config.manualClock)),
      manualClock_(dynamic_cast<ManualClock*>(clock_.get())),
      host_(makeHost(config.platform)),
      files(config.resourceRoot, config.writablePath),
      director(*clock_, &trace),
      gt(director.getWinSize(), config.platform, &director.getScheduler()),
      log(gt, files, *host_, *clock_, config.console ? *config.console : std::cout),
      settingsApplied_(applyBuildSettings(gt, config.settings, log)),
      userDefault(files, log, UserDefault::kFileName, clock_.get()),
      languageString(LanguageString::load(userDefault, gt.isCanSwitchLanguage)),
      bus(log),
      audio(makeAudio(files, log, config.allowAudioDevice)),
      vibrator(makeVibrator(config.platform, *host_)),
      soundEngine(
          *audio, userDefault, *vibrator, [this] { return gt.extra.get("GameID").asInteger(0); },
          [this] { return gt.isAndroidPlatform(); }),
      assets(files, log),
      http_(config.makeHttp ? config.makeHttp(log) : std::make_unique<HttpClient>(log)),
      http(*http_),
      openSocket(config.openSocket),
      resolveHost(config.resolveHost),
      errorTrap(gt, log, director, assets, config.console ? *config.console : std::cout),
      savedLogin(userDefault, log),
      identity(gt, *host_, userDefault, log, *clock_, random),
      analytics(
          gt, *host_, log, [this] { return identity.getChannelId(); },
          [this](const Value& key) { return identity.getMetaData(key); },
          UpdateEventTokens::fromSettings(gt.extra)),
      ui(director, gt, assets, soundEngine, log, trace),
      updates(makeUpdateServices(
          ui, http, files, log, [this] { return identity.getChannelId(); },
          [this] { return identity.getAppName(); }, ModuleFactory{},
          UpdateHooks{[this] { analytics.adEventUpdate(); }, [this] { analytics.adEventUpdateFailNetwork(); },
                      [this] { analytics.adEventUpdateFailDownload(); },
                      [this](const std::string& url) { openURL(url); }})),
      clientPackage(gt, *host_, log, [this] { return identity.getClientVersion(); }),
      httpJson(http, updates->jobs, log),
      downloads(http, files, log),
      icons{gt, assets, files, userDefault, bus, *host_, log},
      permissions(gt, *host_, director.getScheduler(), log),
      photo(gt, *host_, identity, permissions, log,
            Photo::Ui{[this](const std::string& text) { Messageage(ui, text); },
                      [this](std::string_view name) { return tip(name); }}),
      social(gt, *host_, identity, log, SocialSettings::fromSettings(gt.extra),
             SocialUi{[this](const std::string& text) { Messageage(ui, text); },
                      [this](std::string_view name) { return tip(name); }}),
      appControl(gt, *host_, log, SocialSettings::fromSettings(gt.extra).sharePageUrl,
                 AppControl::Ui{[this](const std::string& text) { Messageage(ui, text); },
                                [this](std::string_view name) { return tip(name); },
                                [this](const std::string& url) { openURL(url); }},
                 ViewFrame{[this] { return ui.frameSize; }, [this](Size size) { ui.frameSize = size; },
                           [this](Size size) { director.setWinSize(size); }}),
      session(*this, config.devOptions),
      serviceConfigs(gt, httpJson, session.packageDefine, savedLogin, *clock_, random, log),
      paymentSheets(gt, *host_, identity, log,
                    [this](const Value& body) { session.net.sendReqRazorPayKey(body); }),
      googleLocation(gt, identity, httpJson, log, GeolocationSettings::fromSettings(gt.extra),
                     [this](const Value& body) { session.net.sendReqPushLBSInfo(body); }),
      scriptContext_{gt,
                     bus,
                     log,
                     errorTrap,
                     director,
                     files,
                     userDefault,
                     *clock_,
                     trace,
                     *host_,
                     assets,
                     http,
                     ui,
                     soundEngine,
                     savedLogin,
                     identity,
                     analytics,
                     random,
                     httpJson,
                     downloads,
                     icons,
                     permissions,
                     photo,
                     social,
                     appControl,
                     languageString,
                     updates,
                     clientPackage,
                     session.codec,
                     session.probuf,
                     session.parseLib,
                     session.packageDefine,
                     session.services,
                     session.net,
                     session.manager,
                     [this] { return session.createGameSocket(); },
                     session.devOptions,
                     serviceConfigs,
                     paymentSheets,
                     googleLocation},
      script(scriptContext_) {
  // Rows are stamped with loop time, the same time the screenshots are timed by, so runs on the
  // manual clock give the same stamps.
  trace.setTimeSource([this] { return director.getTotalTime(); });
  // An error in a scheduled callback reaches the error trap like a script's error, and so counts
  // towards the exit code of a script run.
  director.getScheduler().setErrorHandler(
      [this](const std::string& what) { errorTrap.trap(Value(what), ""); });
  log.attachTrace(&trace);
  // The log gets one function to describe the textures and one to drop them all; both look the
  // cache up when called.
  log.setTextureCache(
      {[this] { return assets.textures().describe(); }, [this] { assets.textures().removeAllTextures(); }});
  bus.attachTrace(&trace);
}

// Only the exact name "Hindi" selects the TipInfo_Ind table; any other language gets TipInfo_En.
// The language is read on each call, so a switch shows in the next tip.
std::string Shell::tip(std::string_view name) const {
  return tipText(languageString.language() == "Hindi" ? TipInfo_Ind() : TipInfo_En(), name);
}

// The request is traced before anything is opened, so a run with openUrlsInBrowser off still
// records the address. A failure to open is only logged; the caller is not told.
void Shell::openURL(const std::string& url) {
  Value fields = Value::table();
  fields.set("url", url);
  trace.emit("browser", fields);
  // SDL hands the address to the desktop without a shell, so no URL text can
  // become a command.
  if (openUrlsInBrowser && SDL_OpenURL(url.c_str()) != 0) log.log("openURL failed for", url);
}

// Delivers what finished since the last call, so completions run here, between pieces of the
// loop's own work, and not at a random moment. The screenshot writer is not among these queues;
// Screenshots pumps its own.
void Shell::pumpServices() {
  host_->pump();
  http.pump();
  updates->jobs.pump();
  assets.textures().pump();
  audio->update();
  userDefault.tick();
  // Stands after the pumps, so whatever their completions did in Lua still belongs to the frame
  // being ended.
  script.frameEnd();
  // Comes last, so that rows emitted by the steps above go out with this frame.
  trace.flush();
}

// Members die in reverse order, and the director was built before the
// state and log that its scenes' exit events use: its scene ends first.
Shell::~Shell() {
  // The members' destructors run after this body, so this is the last point at which scene code
  // can still reach all of them.
  director.end();
}

}  // namespace felt
