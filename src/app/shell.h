#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/host_notifications.h"
#include "app/session_stack.h"
#include "base/trace.h"
#include "base/value.h"
#include "core/error_trap.h"
#include "core/event_bus.h"
#include "core/global_state.h"
#include "core/log.h"
#include "core/saved_login.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "native/analytics.h"
#include "native/app_control.h"
#include "native/identity.h"
#include "native/permissions.h"
#include "native/photo.h"
#include "native/social.h"
#include "platform/audio_engine.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/http_client.h"
#include "platform/native_bridge.h"
#include "platform/tcp_socket.h"
#include "platform/user_default.h"
#include "platform/vibrator.h"
#include "script/script_context.h"
#include "script/script_host.h"
#include "session/net_tables.h"
#include "shop/payment_sheets.h"
#include "shop/service_configs.h"
#include "ui/ui_context.h"
#include "update/client_package.h"
#include "update/update_services.h"
#include "util/language_string.h"
#include "util/random.h"
#include "util/sound.h"
#include "web/http_file_download_util.h"
#include "web/http_json.h"
#include "web/icon_download_manager.h"
#include "web/location_by_google_api.h"

namespace felt {

struct ShellConfig {
  TargetPlatform platform = TargetPlatform::Linux;
  // The package's read-only resources and the app's writable directory; both
  // end with "/".
  std::string resourceRoot;
  std::string writablePath;
  // Build settings as read from the settings file (a table, or nil for the
  // defaults).
  Value settings;
  // Tests step time by hand; the app runs on the real clock.
  bool manualClock = false;
  // Audio reaches a device only when asked and one opens.
  bool allowAudioDevice = false;
  std::ostream* console = nullptr;  // nullptr: standard output
  // `--proxy` and `--login`, for the login module to read.
  DevOptions devOptions;
  // The doors to the network; empty: the system's. A recorded or replayed
  // run puts its own here.
  std::function<std::unique_ptr<HttpClient>(LineSink& log)> makeHttp;
  std::function<std::unique_ptr<TcpSocket>(TcpSocket::Family family, std::string* error)> openSocket;
  // Looks the proxy's host up (GameSocketSeams::resolveHost); null: the system's resolver.
  std::function<Resolution(const std::string& host)> resolveHost;
};

// Owns every long-lived service of one client run. The client's singletons
// are this object's members; tests build a fresh Shell per case.
class Shell {
 public:
  explicit Shell(const ShellConfig& config);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  Clock& clock() { return *clock_; }
  // Null unless built with manualClock.
  ManualClock* manualClock() { return manualClock_; }
  NativeBridge& host() { return *host_; }

 private:
  std::unique_ptr<Clock> clock_;
  ManualClock* manualClock_ = nullptr;
  std::unique_ptr<NativeBridge> host_;

 public:
  Trace trace;
  FileUtils files;
  Director director;
  GlobalState gt;
  Log log;

 private:
  // Build settings go into gt before any service below reads them.
  bool settingsApplied_;

 public:
  UserDefault userDefault;
  // The run's display language, chosen once here; the message tables, the
  // session controller and the scripts' languageString all read this one.
  const LanguageString languageString;
  EventBus bus;
  Random random;
  HostNotifications notifications;
  std::unique_ptr<AudioEngine> audio;
  // The host's vibrator on Android; the desktop and iOS stand-in have none.
  std::unique_ptr<Vibrator> vibrator;
  Sound soundEngine;
  Assets assets;

 private:
  std::unique_ptr<HttpClient> http_;

 public:
  HttpClient& http;
  // Opens the socket of each new game socket (GameSocketSeams::openSocket).
  const std::function<std::unique_ptr<TcpSocket>(TcpSocket::Family, std::string*)> openSocket;
  const std::function<Resolution(const std::string& host)> resolveHost;
  ErrorTrap errorTrap;
  SavedLogin savedLogin;
  Identity identity;
  Analytics analytics;
  UiContext ui;
  // The start-up and update scenes' services; the app plugs in the module
  // factory that shows the updated modules' scenes.
  std::shared_ptr<UpdateServices> updates;
  ClientPackage clientPackage;
  HttpJson httpJson;
  // HttpFileDownLoadUtil's shared instance (getInstance).
  HttpFileDownLoadUtil downloads;
  IconServices icons;
  Permissions permissions;
  Photo photo;
  Social social;
  AppControl appControl;
  // The connection and session services, alive from start-up; the updated
  // modules create the socket clients and log in through them.
  SessionStack session;
  ServiceConfigs serviceConfigs;
  PaymentSheets paymentSheets;
  GoogleLocation googleLocation;

  // A tip text of the run's language (TipInfo).
  std::string tip(std::string_view name) const;

  // Opens an address in the system browser: traced as kind "browser"; only a
  // run with a window hands it to the desktop.
  void openURL(const std::string& url);
  bool openUrlsInBrowser = false;

  // One frame of the loop's own work after the director's: native callbacks,
  // HTTP completions, finished sounds, the script host's end of frame, the
  // frame's trace rows.
  void pumpServices();

 private:
  script::ScriptContext scriptContext_;

 public:
  // The Lua state. Declared last so it is destroyed first: its callbacks use
  // every service above. Keep new services above these two members.
  script::ScriptHost script;
};

}  // namespace felt
