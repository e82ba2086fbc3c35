/*
 * Carries one client run on a tape, recording to a file, recording to an in-memory ring, or
 * replaying a tape. The calls must come in the order prepare, construction of the shell, start,
 * run, finish, since prepare puts its network doors into the shell's config and start needs the
 * built shell. After prepare, a filled reader_ is what marks a replay; the other methods branch on
 * it rather than on the mode. The doors and listeners handed out capture this object, so it has to
 * stay alive while the shell can call them.
 */
#include "app/taped_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

#include "base/json.h"
#include "net/msg_ids.h"
#include "platform/clock.h"
#include "platform/user_default.h"
#include "replay/module_digests.h"
#include "replay/tape_http.h"
#include "replay/tape_resolver.h"
#include "replay/tape_socket.h"
#include "util/random.h"

namespace felt {

namespace {

namespace fs = std::filesystem;

// iPhone and iPad share the name "ios", so a tape made on an iPad replays as
// TargetPlatform::IPhone. Every other platform becomes "desktop", which platformNamed turns into
// Linux.
const char* platformName(TargetPlatform platform) {
  switch (platform) {
    case TargetPlatform::Android:
      return "android";
    case TargetPlatform::IPhone:
    case TargetPlatform::IPad:
      return "ios";
    default:
      return "desktop";
  }
}

TargetPlatform platformNamed(const std::string& name) {
  if (name == "android") return TargetPlatform::Android;
  if (name == "ios") return TargetPlatform::IPhone;
  return TargetPlatform::Linux;
}

// Seeds a throwaway Random from a clock standing at `start`, so the seed is a function of the
// start time alone. That lets a replay recompute it and compare it with the header.
std::uint64_t seedOf(double start) {
  Random random;
  return random.setRandomSeed(ManualClock(start));
}

// "mobile:NUMBER:CODE" with the number and the code masked as the tape
// masks them elsewhere; "guest" as it is.
std::string maskedLogin(const std::string& login, const replay::PersonalMask& mask) {
  constexpr std::string_view kMobile = "mobile:";
  if (login.rfind(kMobile, 0) != 0) return login;
  // For "mobile:555:12" the search starts at 7 and finds the colon at 10, so the number is the 3
  // characters "555" and the code is "12". Without a second colon the count is huge and substr
  // clamps it, so the rest of the text is the number.
  const std::size_t colon = login.find(':', kMobile.size());
  const std::string number = login.substr(kMobile.size(), colon - kMobile.size());
  std::string masked = std::string(kMobile) + mask.placeholder(number, PersonalField::Phone);
  if (colon != std::string::npos)
    masked += ":" + mask.placeholder(login.substr(colon + 1), PersonalField::Secret);
  return masked;
}

// A file that cannot be opened and one that does not parse both give nullopt; prepare starts from
// an empty table in either case.
std::optional<Value> readUserDefaults(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseJson(text);
}

}  // namespace

std::unique_ptr<TapedRun> TapedRun::forOptions(const Options& options, const Value& settings) {
  // Recording is tested first, so it wins when both files are given, and either one takes
  // precedence over a flight record.
  if (!options.recordFile.empty()) return std::unique_ptr<TapedRun>(new TapedRun(options, Mode::Record));
  if (!options.replayFile.empty()) return std::unique_ptr<TapedRun>(new TapedRun(options, Mode::Replay));
  const bool wanted = settings.get("debugMode").truthy() || settings.get("flightRecorder").truthy();
  // Touches, keys, console lines, reloads and a debugger's stops pass no door of the tape.
  const bool taped = !options.window && !options.console && !options.watch && options.script.empty() &&
                     !options.debugger && !options.dumpApi;
  if (!wanted || !taped) return nullptr;
  return std::unique_ptr<TapedRun>(new TapedRun(options, Mode::Flight));
}

TapedRun::~TapedRun() {
  // replayDir_ is set only by a replay that created its own directory. A recording leaves it
  // empty, which keeps the player's writable folder from being removed here.
  if (replayDir_.empty()) return;
  std::error_code ec;
  fs::remove_all(replayDir_, ec);
}

std::string TapedRun::prepare(ShellConfig& config, const Options& options) {
  // Without this the shell has no manual clock, and start and run dereference shell.manualClock()
  // unchecked.
  config.manualClock = true;
  if (mode_ != Mode::Replay) {
    writablePath_ = config.writablePath;
    settings_ = config.settings;
    // Saved by an earlier run: part of the state this one starts from.
    const Value saved =
        readUserDefaults(config.writablePath + UserDefault::kFileName).value_or(Value::table());
    // Masking happens here because start copies userDefaults_ into the header as it is.
    userDefaults_ = options.recordPersonal ? saved : writer_.mask().masked(saved);
    config.makeHttp = [this](LineSink& log) {
      return std::make_unique<replay::RecordingHttpClient>(log, writer_);
    };
    config.openSocket = [this](TcpSocket::Family family, std::string* error) -> std::unique_ptr<TcpSocket> {
      std::unique_ptr<TcpSocket> real = TcpSocket::create(family, error);
      if (!real) return nullptr;
      // The schema is looked up per message, not now: codec_ stays null until start has a shell to
      // take it from.
      return std::make_unique<replay::RecordingSocket>(
          std::move(real), writer_, [this](std::uint32_t msgId) { return schemaOf(msgId); });
    };
    config.resolveHost = [this](const std::string& host) {
      return replay::recordedResolution(writer_, host);
    };
    return {};
  }

  std::string error;
  reader_ = replay::TapeReader::open(options.replayFile, error);
  if (!reader_) return error;
  const Value& header = reader_->header();
  // A ring that has dropped its beginning starts at a later tick, and the state at that tick is
  // not on the tape. A flight record that still reaches back to tick 0 passes this test.
  if (const std::int64_t from = header.get("from").asInteger(0); from > 0)
    return fmt::format(
        "{} is a flight record from tick {} of its run, not from its start: it can be read, not "
        "replayed",
        options.replayFile, from);
  const Value recorded = header.get("modules");
  if (recorded.asTable() && !recorded.asTable()->empty() && options.modulesDir.empty())
    return "the recording ran its modules from a folder; give it with --modules-dir DIR";
  // The option waives only the digest comparison. A tape that ran modules still needs a folder, as
  // checked above.
  if (!options.replayChangedModules) {
    if (std::string difference =
            replay::moduleDigestDifference(recorded, replay::moduleDigests(options.modulesDir));
        !difference.empty())
      return difference + " (--replay-changed-modules replays it anyway)";
  }
  config.settings = header.get("settings");
  config.platform = platformNamed(header.get("platform").toText());
  const Value dev = header.get("devOptions");
  config.devOptions =
      DevOptions{dev.get("proxy").toText(), dev.get("login").toText(), dev.get("tour").truthy(),
                 static_cast<int>(dev.get("enterGame").asInteger())};
  // A replay writes nothing where the player's files are.
  std::error_code ec;
  // The process id keeps replays running side by side apart; leftovers under the same id are
  // cleared before use.
  const fs::path dir = fs::temp_directory_path(ec) / fmt::format("felt-replay-{}", ::getpid());
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (ec) return "no writable directory for the replay: " + ec.message();
  replayDir_ = dir.string();
  writablePath_ = replayDir_ + "/";
  config.writablePath = writablePath_;
  // Written before the shell is built, under the same file name a recording reads its saved values
  // from.
  std::ofstream(writablePath_ + UserDefault::kFileName) << toJson(header.get("userDefaults"));
  config.makeHttp = [this](LineSink& log) {
    return std::make_unique<replay::ReplayingHttpClient>(log, *reader_);
  };
  config.openSocket = [this](TcpSocket::Family, std::string*) -> std::unique_ptr<TcpSocket> {
    return std::make_unique<replay::ReplayingSocket>(*reader_);
  };
  config.resolveHost = [this](const std::string& host) { return replay::replayedResolution(*reader_, host); };
  return {};
}

const MessageSchema* TapedRun::schemaOf(std::uint32_t msgId) const {
  const std::optional<std::string_view> name = findMsgName(msgId);
  return name && codec_ ? codec_->schema(*name) : nullptr;
}

// Folder names and the codec are set first, because the row listeners and the recording sockets
// use them from here on. Rows traced while the shell was being constructed reach no listener in
// either mode.
std::string TapedRun::start(Shell& shell) {
  nameFolders(shell);
  codec_ = &shell.session.codec;
  ManualClock& clock = *shell.manualClock();
  if (reader_) {
    const double start = reader_->header().get("start").asNumber();
    // The header's seed is only checked, never applied. A tape whose seed and start time disagree
    // is refused before its first tick.
    if (static_cast<std::uint64_t>(reader_->header().get("seed").asInteger()) != seedOf(start))
      return "the tape's random seed does not follow from its start time";
    clock.set(start);
    shell.director.setAnimationInterval(static_cast<float>(reader_->header().get("interval").asNumber()));
    shell.trace.setRowListener([this](std::string_view row) {
      // The recording listener below skips the same rows. The two filters must stay alike, or rows
      // present on one side alone would count as differences.
      if (row.find("\"kind\":\"screenshot\"") != std::string_view::npos) return;
      Value fields = Value::table();
      fields.set("row", portable(std::string(row)));
      reader_->output("trace", fields);
    });
    // Tick 0 is opened here, so that rows traced before the loop have a tick to belong to; run
    // therefore begins ticks itself only from 1.
    reader_->beginTick(0);
    return {};
  }
  const double start = RealClock().now();
  start_ = start;
  // The clock gets the very value that goes into the header and into seedOf, so a replay can
  // rebuild both from it.
  clock.set(start);
  Value header = Value::table();
  header.set("start", start);
  header.set("seed", seedOf(start));
  header.set("interval", shell.director.getAnimationInterval());
  header.set("platform", platformName(shell.gt.targetPlatform));
  header.set("modules", replay::moduleDigests(options_.modulesDir));
  header.set("userDefaults", userDefaults_);
  const DevOptions& dev = shell.session.devOptions;
  Value devOptions = Value::table();
  devOptions.set("proxy", dev.proxy);
  devOptions.set("login", options_.recordPersonal ? dev.login : maskedLogin(dev.login, writer_.mask()));
  devOptions.set("tour", dev.tour);
  devOptions.set("enterGame", dev.enterGame);
  header.set("devOptions", devOptions);
  header.set("settings", settings_);
  if (mode_ == Mode::Flight) {
    // The ring is bounded by time and size: 60 seconds and 64 << 20, or 67,108,864 bytes.
    writer_.openRing(header, kFlightSeconds, kFlightMaxBytes);
    // What the record is kept for is in the report or the module's hands.
    shell.errorTrap.setRunRecorder([this](const std::string&) { return keepFlightRecord(); });
  } else if (!writer_.open(options_.recordFile, header, options_.recordPersonal)) {
    return "--record: " + options_.recordFile + " cannot be written";
  }
  shell.trace.setRowListener([this](std::string_view row) {
    if (row.find("\"kind\":\"screenshot\"") != std::string_view::npos) return;
    writer_.traceOutput(portable(std::string(row)));
  });
  return {};
}

std::string TapedRun::keepFlightRecord() {
  // While the writer reports a path already asked for, further errors share that file and do not
  // use up the limit of 5.
  if (!writer_.ringPathAsked().empty()) return writer_.ringPathAsked();
  if (flightRecords_ >= kMaxFlightRecords) return {};
  ++flightRecords_;
  // A start of 1700000000.4 and tick 120 give "flight-1700000000-120.jsonl".
  const std::string path = writablePath_ + fmt::format("flight-{:.0f}-{}.jsonl", start_, tick_);
  writer_.writeRingAt(path);
  return path;
}

// Has to run between the director's step and everyFrame, so that work started in a step is done
// within the same tick. A slow job lengthens the frame instead of finishing in a later one.
void TapedRun::settle(Shell& shell) {
  shell.updates->jobs.waitIdle();
  shell.assets.textures().waitIdle();
}

void TapedRun::nameFolders(Shell& shell) {
  folders_ = {{writablePath_, "<writable>/"}, {shell.files.getResourceRoot(), "<resources>/"}};
  if (!options_.modulesDir.empty()) {
    std::string modules = fs::absolute(options_.modulesDir).string();
    // The closing slash stops "/a/mod" from matching inside "/a/modules".
    if (modules.back() != '/') modules += '/';
    folders_.emplace_back(modules, "<modules>/");
  }
  // The longest first: one folder may lie inside another.
  std::sort(folders_.begin(), folders_.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

// With "/w/" writable and "/w/m/" for modules, "/w/m/x.lua" becomes "<modules>/x.lua"; trying the
// shorter path first would give "<writable>/m/x.lua".
std::string TapedRun::portable(std::string row) const {
  for (const auto& [path, name] : folders_) {
    // An empty path matches at every position, so the loop below would never end.
    if (path.empty()) continue;
    for (std::size_t at = row.find(path); at != std::string::npos; at = row.find(path, at + name.size()))
      row.replace(at, path.size(), name);
  }
  return row;
}

void TapedRun::run(Shell& shell, const std::function<bool()>& everyFrame, std::optional<long> frames,
                   double seconds) {
  Director& director = shell.director;
  if (reader_) {
    for (std::uint64_t tick = 0;; ++tick) {
      if (tick > 0) {
        reader_->endTick();
        if (!reader_->beginTick(tick)) return;
      }
      // The step's length comes from the tape and nothing sleeps, so a replay goes as fast as the
      // machine allows.
      director.step(static_cast<float>(reader_->frameDt()));
      settle(shell);
      if (!everyFrame() || reader_->difference()) return;
    }
  }
  const RealClock real;
  double last = real.now();
  double elapsed = 0;
  ManualClock& clock = *shell.manualClock();
  // A frame count, when given, overrides `seconds`. The 1e-6 absorbs rounding in the summed steps:
  // at 0.9999995 of 1 second the loop ends instead of running an extra frame.
  for (std::uint64_t tick = 0; frames ? tick < static_cast<std::uint64_t>(*frames) : elapsed + 1e-6 < seconds;
       ++tick) {
    const double frameStart = real.now();
    // The first frame has no previous one to measure from.
    const float dt = tick == 0 ? director.getAnimationInterval() : static_cast<float>(frameStart - last);
    last = frameStart;
    tick_ = tick;
    // Opened before the step, so that inputs arriving during it are filed under this tick.
    writer_.beginTick(tick, clock.now() + dt, dt);
    director.step(dt);
    settle(shell);
    elapsed += dt;
    if (!everyFrame()) return;
    // The wait is counted from the frame's start: with a 0.016 s interval and 0.010 s of work it
    // sleeps 0.006 s. An overlong frame skips the sleep, and the next dt grows accordingly.
    const double wait = frameStart + director.getAnimationInterval() - real.now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  }
}

int TapedRun::finish(Shell& shell, std::ostream& err) {
  // What the shell does after the loop (the scenes' exit) is no part of the run.
  shell.trace.setRowListener({});
  shell.errorTrap.setRunRecorder({});
  if (!reader_) {
    writer_.finish();
    return 0;
  }
  // The loop can stop with its last tick still open; close it before asking for the difference.
  reader_->endTick();
  const std::optional<replay::Difference>& difference = reader_->difference();
  if (!difference) return 0;
  err << "felt: the replay differs at tick " << difference->tick << "\n  expected: " << difference->expected
      << "\n  got:      " << difference->got << "\n";
  return 1;
}

}  // namespace felt
