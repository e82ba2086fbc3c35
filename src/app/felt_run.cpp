#include "app/felt_run.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/app_lifecycle.h"
#include "app/app_window.h"
#include "app/dev_console.h"
#include "app/device_lifecycle.h"
#include "app/display_settings.h"
#include "app/interrupt.h"
#include "app/module_reload.h"
#include "app/module_slots.h"
#include "app/my_app.h"
#include "app/options.h"
#include "app/run_watchdog.h"
#include "app/screenshots.h"
#include "app/script_run.h"
#include "app/settings_file.h"
#include "app/shell.h"
#include "app/taped_run.h"
#include "base/build_info.h"
#include "platform/private_files.h"
#include "platform/terminal.h"
#include "script/api_dump.h"
#include "script/debugger.h"
#include "script/lua_module_factory.h"
#include "ui/ui_demo.h"
#include "update/module_manifest.h"
#include "update/startup.h"
#include "update/update_services.h"

namespace felt {

namespace {

namespace fs = std::filesystem;

constexpr double kDefaultHeadlessSeconds = 3.0;
// In the background the frames stand still and nothing is drawn: the loop
// only watches, ten times a second, for the window's return.
constexpr float kBackgroundFrameInterval = 0.1f;

// The screen in points: --window-size, else the window's share of the design.
Size screenSize(const Options& options, Size design) {
  if (options.windowSize)
    return Size(static_cast<float>(options.windowSize->first),
                static_cast<float>(options.windowSize->second));
  return Size(design.width * options.windowScale, design.height * options.windowScale);
}

std::string withSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

// The package resources: next to bin/ in a build tree, else the working folder.
std::string findResourceRoot(const Options& options) {
  if (!options.resourceDir.empty()) return withSeparator(fs::absolute(options.resourceDir).string());
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path package = exe.parent_path().parent_path() / "package";
    if (fs::is_directory(package / "res", ec)) return withSeparator(package.string());
  }
  return withSeparator(fs::current_path(ec).string());
}

std::string defaultWritableDir() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/felt";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/felt";
  return (fs::temp_directory_path() / "felt").string();
}

TargetPlatform platformNamed(const std::string& name) {
  if (name == "android") return TargetPlatform::Android;
  if (name == "ios") return TargetPlatform::IPhone;
  return TargetPlatform::Linux;
}

}  // namespace

int runFelt(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParsedOptions parsed = parseOptions(args);
  if (!parsed.error.empty()) {
    err << "felt: " << parsed.error << "\n";
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    out << optionsHelp();
    return 0;
  }

  ShellConfig config;
  config.platform = platformNamed(options.platform);
  config.resourceRoot = findResourceRoot(options);
  std::string writable = options.writableDir.empty() ? defaultWritableDir() : options.writableDir;
  std::error_code ec;
  // The root itself is private like every folder the app makes inside it;
  // the folders above it are the system's.
  fs::path root = fs::absolute(writable, ec).lexically_normal();
  if (root.filename().empty()) root = root.parent_path();
  fs::create_directories(root.parent_path(), ec);
  if (!makePrivateFolders(root.string())) {
    err << "felt: writable directory " << writable << " cannot be created\n";
    return 2;
  }
  config.writablePath = withSeparator(fs::absolute(writable).string());
  const std::string settingsPath =
      options.settingsFile.empty() ? config.resourceRoot + "settings/felt.json" : options.settingsFile;
  std::string settingsError;
  std::optional<Value> settings = loadSettingsFile(settingsPath, settingsError);
  if (!settings && !options.settingsFile.empty()) {
    // A file asked for by name must be the one used: a pipeline must not
    // run a release with the default hosts and keys by mistake.
    err << "felt: " << settingsError << "\n";
    return 2;
  }
  if (!settings) err << "felt: " << settingsError << "; using the default settings\n";
  config.settings = settings.value_or(Value());
  if (options.version) {
    const Value key = config.settings.get(UpdateServices::kPublicKeyKey);
    out << "felt " << buildVersion() << " (commit " << buildCommit() << ")\nupdate key: "
        << (key.isText() && !key.asText().empty() ? keyFingerprint(key.asText()).value_or("not a valid key")
                                                  : "none")
        << "\n";
    return 0;
  }
  config.allowAudioDevice = options.window;
  config.console = &out;

  // Development inputs for the login module (felt.devInputs); the shell
  // itself never logs in.
  config.devOptions = DevOptions{options.proxy, options.login, options.tour, options.enterGame};
  std::unique_ptr<TapedRun> taped = TapedRun::forOptions(options, config.settings);
  if (taped) {
    if (const std::string refusal = taped->prepare(config, options); !refusal.empty()) {
      err << "felt: " << refusal << "\n";
      return 2;
    }
  }
  Shell shell(config);
  answerDeviceLifecycle(shell);
  // A person reads this console: time stamps, repeats folded, colour on a terminal.
  shell.log.setConsoleStyle(
      {.timestamps = true, .collapseRepeats = true, .colour = standardOutputTakesColour()});
  if (!options.traceFile.empty()) {
    // Like --screenshots, the trace's folder is made when missing.
    const fs::path parent = fs::absolute(options.traceFile, ec).parent_path();
    if (!ec) fs::create_directories(parent, ec);
  }
  if (!options.traceFile.empty() && !shell.trace.open(options.traceFile)) {
    err << "felt: trace file " << options.traceFile << " cannot be written\n";
    return 2;
  }

  if (taped) {
    if (const std::string refusal = taped->start(shell); !refusal.empty()) {
      err << "felt: " << refusal << "\n";
      return 2;
    }
  }

  shell.openUrlsInBrowser = options.window;
  std::shared_ptr<UpdateServices> updates = shell.updates;
  if (!options.modulesDir.empty()) {
    // Unsigned code never runs in a release build.
    if (!shell.gt.debugMode) {
      err << "felt: --modules-dir is for debug builds only (debugMode is false in these settings)\n";
      return 2;
    }
    if (!fs::is_directory(options.modulesDir, ec)) {
      err << "felt: --modules-dir " << options.modulesDir << " is not a folder\n";
      return 2;
    }
    if (const std::string refusal = foreignModuleFolder(options.modulesDir); !refusal.empty()) {
      err << "felt: " << refusal << "\n";
      return 2;
    }
    updates->modulesDir = withSeparator(fs::absolute(options.modulesDir).string());
  }
  std::unique_ptr<script::Debugger> debugger;
  if (options.debugger) {
    // A server that runs any Lua it is sent has no place in a release.
    if (!shell.gt.debugMode) {
      err << "felt: --debugger is for debug builds only (debugMode is false in these settings)\n";
      return 2;
    }
    std::string error;
    debugger = script::Debugger::start(shell.script, shell.log, static_cast<std::uint16_t>(*options.debugger),
                                       &error);
    if (!debugger) {
      err << "felt: --debugger " << *options.debugger << ": " << error << "\n";
      return 2;
    }
  }
  const auto pollDebugger = [&debugger] {
    if (debugger) debugger->poll();
  };
  // The updated modules' scenes come from the Lua modules; the session shows
  // the same ones.
  updates->modules = script::moduleFactory(shell.script);
  if (options.dumpApi) {
    out << script::apiJson(shell.script) << "\n";
    return 0;
  }
  if (!options.script.empty()) {
    std::unique_ptr<AppWindow> window;
    if (options.window) {
      window = AppWindow::open(shell.director.getWinSize(), screenSize(options, shell.director.getWinSize()),
                               shell.log);
      if (!window) {
        err << "felt: --window: no window could be opened (is there a display?)\n";
        return 2;
      }
      shell.ui.frameSize = window->frameSize();
    }
    return runScriptFile(shell, options.script, options.args, options.seconds.value_or(0), window.get(),
                         pollDebugger);
  }

  std::unique_ptr<DevConsole> console;
  if (options.console) {
    std::string consoleError;
    console = options.consolePortGiven ? DevConsole::onLoopback(shell, out, options.consolePort, consoleError)
                                       : DevConsole::onStandardInput(shell, out);
    if (!console) {
      err << "felt: --console-port " << options.consolePort << ": " << consoleError << "\n";
      return 2;
    }
    if (options.consolePortGiven) out << "console listening on 127.0.0.1:" << console->port() << std::endl;
  }

  std::unique_ptr<ModuleReloads> reloads;
  if (options.watch) reloads = std::make_unique<ModuleReloads>(shell, updates->modules, updates->modulesDir);

  // Start-up runs under the error trap: a failure is reported and the loop
  // still runs with whatever state start-up reached.
  std::unique_ptr<MyApp> app;
  try {
    app = std::make_unique<MyApp>(shell, firstSceneFactory(updates));
    app->run();
  } catch (const std::exception& e) {
    shell.errorTrap.trap(Value(e.what()), "");
  }

  if (options.demoUi) {
    // The first scene starts running on the first frame; the demo goes on it.
    shell.director.getScheduler().scheduleOnce(
        [&shell](float) {
          if (Scene* scene = shell.director.getRunningScene()) buildUiDemo(shell.ui, *scene);
        },
        0);
  }
  // Before the window and the screenshots: a signal during their set-up ends
  // the run at its first frame, with the end screenshot.
  const InterruptRequests interrupts;
  // The window first: the screenshots' renderer would otherwise start SDL's
  // video on its off-screen driver, where no window shows.
  std::unique_ptr<AppWindow> window;
  if (options.window) {
    window = AppWindow::open(shell.director.getWinSize(), screenSize(options, shell.director.getWinSize()),
                             shell.log);
    if (!window) {
      err << "felt: --window: no window could be opened (is there a display?)\n";
      return 2;
    }
  }
  std::unique_ptr<Screenshots> screenshots;
  if (!options.screenshotDir.empty()) {
    screenshots = std::make_unique<Screenshots>(shell, fs::absolute(options.screenshotDir).string(),
                                                options.pixelDensity);
    if (!screenshots->writable()) {
      err << "felt: screenshot folder " << options.screenshotDir << " cannot be written\n";
      return 2;
    }
  }
  // After the app's relay: the modules hear "onEnterBackground" while their
  // world still runs.
  const AppLifecycle lifecycle(shell.notifications, shell.director, *shell.audio, shell.userDefault);
  std::optional<float> foregroundInterval;  // set while in the background
  shell.notifications.addListener(HostNotifications::Kind::EnterBackground, AppLifecycle::kPriority + 1,
                                  [&shell, &window, &foregroundInterval] {
                                    if (foregroundInterval) return;
                                    foregroundInterval = shell.director.getAnimationInterval();
                                    shell.director.setAnimationInterval(kBackgroundFrameInterval);
                                    if (window) window->setInBackground(true, shell.director);
                                  });
  shell.notifications.addListener(HostNotifications::Kind::EnterForeground, AppLifecycle::kPriority + 1,
                                  [&shell, &window, &foregroundInterval] {
                                    if (!foregroundInterval) return;
                                    shell.director.setAnimationInterval(*foregroundInterval);
                                    foregroundInterval.reset();
                                    if (window) window->setInBackground(false, shell.director);
                                  });
  // Headless, the frame is the screen asked for, else the design size itself.
  shell.ui.frameSize = window ? window->frameSize()
                              : (options.windowSize ? screenSize(options, shell.director.getWinSize())
                                                    : shell.director.getWinSize());
  const DisplaySettings display =
      displaySettingsForFrame(shell.ui.frameSize.width, shell.ui.frameSize.height);
  shell.log.log(display.fit == FitPolicy::FixedWidth ? "display: fixed width" : "display: fixed height");
  bool expectedSceneSeen = options.expectScene.empty();
  std::optional<RunWatchdog> watchdog;
  const auto everyFrame = [&shell, &screenshots, &window, &console, &options, &expectedSceneSeen,
                           &pollDebugger] {
    if (InterruptRequests::requested()) return false;
    if (!expectedSceneSeen) {
      const Scene* scene = shell.director.getRunningScene();
      expectedSceneSeen = scene && scene->getClassName() == options.expectScene;
    }
    // Completions, native callbacks and touches that throw reach the trap;
    // the loop goes on.
    try {
      shell.pumpServices();
      pollDebugger();
      if (screenshots) screenshots->afterFrame();
      if (console) console->pump();
      if (!window) return true;
      window->follow(shell.ui.frameSize, shell.director.getWinSize());
      return window->frame(shell.director, shell.notifications);
    } catch (const std::exception& e) {
      shell.errorTrap.trap(Value(e.what()), "");
      return true;
    }
  };
  if (taped) {
    const double seconds = options.seconds.value_or(kDefaultHeadlessSeconds);
    if (options.replayFile.empty() && !options.frames) watchdog.emplace(seconds);
    taped->run(shell, everyFrame, options.frames, seconds);
  } else if (window && !options.frames && !options.seconds) {
    // A window runs until it is closed.
    shell.director.runFor(Director::Seconds{1e9}, everyFrame);
  } else if (options.frames) {
    shell.director.runFor(Director::Frames{static_cast<std::uint64_t>(*options.frames)}, everyFrame);
  } else {
    const double seconds = options.seconds.value_or(kDefaultHeadlessSeconds);
    // Through the end of the run: a hung frame or exit event ends it too.
    // Stopped at a breakpoint, a frame lasts as long as the person looks.
    if (!debugger) watchdog.emplace(seconds);
    shell.director.runFor(Director::Seconds{seconds}, everyFrame);
  }
  const int tapeStatus = taped ? taped->finish(shell, err) : 0;
  if (screenshots) screenshots->finish();
  // The scenes' exit events may reach the session and the update services,
  // which die before the shell.
  shell.director.end();
  watchdog.reset();
  shell.log.flushConsole();
  if (!expectedSceneSeen) {
    err << "felt: the run never reached the scene " << options.expectScene << "\n";
    return 1;
  }
  if (tapeStatus != 0) return tapeStatus;
  if (options.strict && shell.errorTrap.trapCount() > 0) {
    err << "felt: --strict: " << shell.errorTrap.trapCount() << " error(s) reached the error trap\n";
    return 1;
  }
  return 0;
}

}  // namespace felt
