/*
 * Turns the command line into an Options value or a one-line error, and holds the help text.
 * parseOptions walks the words once from left to right, and a branch that needs a value takes the
 * next word through a shared helper that moves the index on. Branches check their own value only;
 * rules that join two options wait until the words are all read, so those rules hold in whatever
 * order the options came. The first failure ends the parse.
 */
#include "app/options.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace felt {

namespace {

// Succeeds only when the whole text is one number in range for the type: "12" passes, while "12x"
// stops before the end and is refused, as are "", " 12" and "+12". On failure out may already hold
// the leading digits ("12x" leaves 12), so callers must not use it then.
template <typename Number>
bool parseNumber(const std::string& text, Number& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "guest" or "mobile:NUMBER:CODE", both parts digits.
bool isLoginKind(const std::string& text) {
  if (text == "guest") return true;
  if (text.rfind("mobile:", 0) != 0) return false;
  const std::string rest = text.substr(7);
  // For "mobile:555:42" rest is "555:42" and the split falls at index 3, giving "555" and "42".
  // Splitting at the first colon also refuses a third part: "1:2:3" leaves "2:3", which is not all
  // digits.
  const auto colon = rest.find(':');
  auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  return colon != std::string::npos && digits(rest.substr(0, colon)) && digits(rest.substr(colon + 1));
}

}  // namespace

// The text is written by hand and not built from the parser's branches or constants, so a new
// option, or a changed range such as 0.25 to 2 for --window-scale, must be entered here as well.
std::string optionsHelp() {
  return R"(usage: felt [OPTIONS]

Runs the Felt client shell. Headless unless --window is given.

  --platform NAME       desktop (default), android or ios; android and ios answer
                        native calls from a scripted host, as on a device
  --writable-dir DIR    the app's writable directory (user defaults, updated
                        modules, downloads, logs); created when missing
  --settings FILE       build settings (hosts, ids, editions, keys) as JSON;
                        default: settings/felt.json of the resources
  --resources DIR       the package's read-only resources (default: the
                        build's package/ folder beside bin/, else the
                        working folder)
  --frames N            stop after N frames
  --seconds S           stop after S seconds of loop time (default 3 headless)
  --trace FILE          write a JSON-lines trace of scenes, events, messages,
                        popups, toasts and log lines
  --screenshots DIR     save a PNG of each scene once it settled, of each popup or
                        panel shown, and at exit
  --window              open a real window (the mouse touches) and run until
                        it is closed, or for --frames/--seconds
  --window-scale F      the window's size as a share of the 1334x750 design
                        size (0.25 to 2, default 0.5)
  --window-size WxH     the screen's size in points, as a phone's (2400x1080
                        at 1x, 800x360 at 3x): the window's size, or headless
                        the frame the screenshots show; the design area is
                        fitted onto it with black bars (default: the window's
                        scaled design size, headless 1334x750)
  --pixel-density N     pixels per point of that screen, 1 to 4 (default 1):
                        screenshots are N times the size in each direction and
                        text is drawn at its pixels
  --expect-scene NAME   exit with status 1 unless the run reaches the scene
                        of class NAME (CCMainScene, say)
  --proxy HOST:PORT     (development) the game proxy for the login module to
                        log in to, such as felt-devserver
  --login KIND          guest or mobile:NUMBER:CODE: the login module logs in
                        by itself once its scene is shown (development)
  --tour                the example modules walk through the lobby and a
                        table by themselves (development runs)
  --enter-game GAMEID   (development) log in as guest (unless --login says
                        otherwise) and have the lobby module enter that
                        game's table at once
  --modules-dir DIR     (debug builds only) load the module folders of DIR
                        (DIR/login, DIR/main, ...) as they are, unsigned,
                        instead of updating them; a slot without a folder
                        updates as usual, a folder that is no slot is refused
  --watch               with --modules-dir: reload a module within a second of
                        its file's change and rebuild the running scene; a
                        module that fails to load keeps its old code
  --strict              exit with status 1 when any error reached the error
                        trap (a smoke test of modules in CI)
  --console             run each line of standard input as Lua in the running
                        shell between frames and print the results; the
                        line :inspect (or :inspect json) prints the scene tree
  --console-port PORT   the same over a TCP connection to 127.0.0.1:PORT
                        (0: a free port, printed at start)
  --debugger PORT       (debug builds only) serve the Debug Adapter Protocol on
                        127.0.0.1:PORT (0: a free port, logged) for an editor
                        to set breakpoints, step and look at the modules' Lua
  --demo-ui             show a popup, a toast, the keypad and the loading
                        overlay on the first scene (each one traced)
  --version             print the version, the commit and the fingerprint of
                        the update key of the settings
  --script FILE.lua [ARG...] [-- ARG...]
                        start the shell headless (or with --window in a
                        window), run the Lua file, then run the loop for
                        --seconds (default 0; in a window, until it is
                        closed); exit 1 when an error reached the error
                        trap. Words after the file that are not options,
                        and all words after `--`, are the script's
                        arguments (arg[1], ...; arg[0] is the file)
  --record FILE         write the run's tape to FILE: its starting state, every
                        outside input at its loop tick and its outputs
                        (docs/replay.md); personal data is masked
  --record-personal     with --record: keep phone numbers, tokens and payment
                        fields unmasked in the tape
  --replay FILE         run a tape again headless, with no network, on its
                        recorded clock, comparing the outputs as it goes:
                        exit 0 when they match, 1 with the first difference
  --replay-changed-modules
                        with --replay: go on when the modules differ from
                        the recorded ones (the replay names where it parts)
  --dump-api            print every published Lua name with its signature
                        as JSON and exit
  -h, --help            show this text

Exit status: 0 the run ended; 1 --expect-scene missed, a --script error, a
replay that differed, or with --strict any error that reached the error trap;
2 a wrong command line or an input on it that cannot be used; 3 a timed run
still inside a frame 10 s past its limit (FELT_OVERRUN_SECONDS) was stopped.
)";
}

// On failure the result carries the error together with whatever options were read before it, so
// the error has to be looked at first. An option given twice keeps its last value; only the
// script's arguments pile up.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  auto fail = [&](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next word whatever it looks like, even with a leading '-', so "--frames -5"
    // reaches the range check and gets that option's own message. Moving i on keeps the loop from
    // reading the value again as an option. At the end of the line it returns false and leaves out
    // untouched.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "-h" || arg == "--help") {
      // Parsing goes on after this, so a wrong word further along still sets the error beside the
      // help flag.
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--window") {
      o.window = true;
    } else if (arg == "--script") {
      // Once script is set, the last branches of this chain accept plain words and "--" as the
      // script's arguments; before that, both are unknown options.
      if (!value(o.script)) return fail("--script needs a Lua file");
    } else if (arg == "--dump-api") {
      o.dumpApi = true;
    } else if (arg == "--demo-ui") {
      o.demoUi = true;
    } else if (arg == "--proxy") {
      // Only the presence of a colon is checked here, not the host or the port number.
      if (!value(o.proxy) || o.proxy.rfind(':') == std::string::npos) return fail("--proxy needs HOST:PORT");
    } else if (arg == "--login") {
      if (!value(o.login) || !isLoginKind(o.login)) return fail("--login needs guest or mobile:NUMBER:CODE");
    } else if (arg == "--tour") {
      o.tour = true;
    } else if (arg == "--enter-game") {
      // Zero is refused because the check after the loop reads enterGame > 0 as "the option was
      // given".
      if (!value(text) || !parseNumber(text, o.enterGame) || o.enterGame <= 0)
        return fail("--enter-game needs a game id (a positive whole number)");
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (arg == "--console") {
      o.console = true;
    } else if (arg == "--console-port") {
      if (!value(text) || !parseNumber(text, o.consolePort) || o.consolePort < 0 || o.consolePort > 65535)
        return fail("--console-port needs a port from 0 to 65535");
      o.console = true;
      // Port 0 is a valid request, so the number alone could not tell whether the option was
      // given. The port also switches the console on, which makes it count in the record and
      // replay check at the end.
      o.consolePortGiven = true;
    } else if (arg == "--modules-dir") {
      if (!value(o.modulesDir) || o.modulesDir.empty()) return fail("--modules-dir needs a directory");
    } else if (arg == "--watch") {
      o.watch = true;
    } else if (arg == "--debugger") {
      int port = 0;
      if (!value(text) || !parseNumber(text, port) || port < 0 || port > 65535)
        return fail("--debugger needs a port from 0 to 65535");
      o.debugger = port;
    } else if (arg == "--window-scale") {
      float scale = 0;
      // Written as a negated range so that "nan", which parses as a float, is refused too: its
      // comparisons are both false.
      if (!value(text) || !parseNumber(text, scale) || !(scale >= 0.25f && scale <= 2.0f))
        return fail("--window-scale needs a number from 0.25 to 2");
      o.windowScale = scale;
    } else if (arg == "--window-size") {
      // A missing value is folded into the "no x" case, so one test covers both. For "800x360" x
      // is 3, and the parts "800" and "360" are parsed on their own; "800x360x2" fails because
      // "360x2" is not a whole number.
      const std::size_t x = value(text) ? text.find('x') : std::string::npos;
      int w = 0, h = 0;
      if (x == std::string::npos || !parseNumber(text.substr(0, x), w) ||
          !parseNumber(text.substr(x + 1), h) || w < kMinWindowSide || h < kMinWindowSide ||
          w > kMaxWindowSide || h > kMaxWindowSide)
        return fail(fmt::format("--window-size needs WIDTHxHEIGHT, each from {} to {}", kMinWindowSide,
                                kMaxWindowSide));
      o.windowSize = std::make_pair(w, h);
    } else if (arg == "--pixel-density") {
      int density = 0;
      if (!value(text) || !parseNumber(text, density) || density < 1 || density > kMaxPixelDensity)
        return fail(fmt::format("--pixel-density needs a whole number from 1 to {}", kMaxPixelDensity));
      o.pixelDensity = density;
    } else if (arg == "--expect-scene") {
      if (!value(o.expectScene) || o.expectScene.empty())
        return fail("--expect-scene needs a scene class name");
    } else if (arg == "--platform") {
      if (!value(text)) return fail("--platform needs a value");
      // Past this check platform can only be one of the three names, matched in exact lower case.
      if (text != "desktop" && text != "android" && text != "ios") {
        return fail(fmt::format("unknown platform '{}' (desktop, android or ios)", text));
      }
      o.platform = text;
    } else if (arg == "--writable-dir") {
      if (!value(o.writableDir)) return fail("--writable-dir needs a directory");
    } else if (arg == "--settings") {
      if (!value(o.settingsFile)) return fail("--settings needs a file");
    } else if (arg == "--resources") {
      if (!value(o.resourceDir)) return fail("--resources needs a directory");
    } else if (arg == "--trace") {
      if (!value(o.traceFile)) return fail("--trace needs a file");
    } else if (arg == "--screenshots") {
      if (!value(o.screenshotDir)) return fail("--screenshots needs a directory");
    } else if (arg == "--frames") {
      long n = 0;
      // Integer parsing stops at a decimal point, so "2.5" is refused here, while --seconds takes
      // it.
      if (!value(text) || !parseNumber(text, n) || n <= 0)
        return fail("--frames needs a positive whole number");
      o.frames = n;
    } else if (arg == "--seconds") {
      double s = 0;
      // The negated form refuses "nan" as well as zero and negative numbers.
      if (!value(text) || !parseNumber(text, s) || !(s > 0)) return fail("--seconds needs a positive number");
      o.seconds = s;
    } else if (arg == "--record") {
      // An empty name is refused because an empty recordFile means "not recording" in the checks
      // after the loop; --replay does the same for replayFile.
      if (!value(o.recordFile) || o.recordFile.empty()) return fail("--record needs a file");
    } else if (arg == "--record-personal") {
      o.recordPersonal = true;
    } else if (arg == "--replay") {
      if (!value(o.replayFile) || o.replayFile.empty()) return fail("--replay needs a file");
    } else if (arg == "--replay-changed-modules") {
      o.replayChangedModules = true;
    } else if (!o.script.empty() && arg == "--") {
      // Everything behind the "--" goes to the script untouched, even words that are options of
      // the shell; the + 1 skips the "--" itself, and the loop ends since no word is left to read.
      o.args.insert(o.args.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (!o.script.empty() && !arg.starts_with('-')) {
      // Shell options may stand between the script's words: "--script a.lua x --strict y" sets
      // strict and passes x and y. A word with a leading '-' that is no known option is still an
      // error unless it follows "--".
      o.args.push_back(arg);
    } else {
      return fail(fmt::format("unknown option '{}' (see --help)", arg));
    }
  }
  // The longer side decides: 2400x1080 at density 3 is compared as 7200. It waits until here
  // because either option may come first, and without --window-size there is nothing to compare.
  if (o.windowSize && std::max(o.windowSize->first, o.windowSize->second) * o.pixelDensity > kMaxFramePixels)
    return fail(fmt::format("--window-size times --pixel-density is over {} pixels a side", kMaxFramePixels));
  if (o.watch && o.modulesDir.empty()) return fail("--watch needs --modules-dir DIR");
  // Filled in only after the loop, so an explicit --login wins whether it stands before or after
  // --enter-game.
  if (o.enterGame > 0 && o.login.empty()) o.login = "guest";
  if (!o.recordFile.empty() && !o.replayFile.empty()) return fail("--record and --replay exclude each other");
  if (o.recordPersonal && o.recordFile.empty()) return fail("--record-personal needs --record FILE");
  // Like the two checks before it, this refuses an option that would have no effect without its
  // partner, instead of ignoring it silently.
  if (o.replayChangedModules && o.replayFile.empty())
    return fail("--replay-changed-modules needs --replay FILE");
  // Touches, keys, console lines and saved files are not on the tape: a run
  // that takes them cannot be played again.
  if ((!o.recordFile.empty() || !o.replayFile.empty()) &&
      (o.window || o.console || o.watch || !o.script.empty()))
    return fail("--record and --replay run headless, without --window, --console, --watch or --script");
  return parsed;
}

}  // namespace felt
