#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace felt {

// Bounds of --window-size (points) and --pixel-density: a phone's screen
// at 4x stays a picture that can be allocated.
constexpr int kMinWindowSide = 64;
constexpr int kMaxWindowSide = 4096;
constexpr int kMaxPixelDensity = 4;
constexpr int kMaxFramePixels = 8192;

// What the felt executable was asked to do on its command line.
struct Options {
  std::string platform = "desktop";               // desktop | android | ios
  std::string writableDir;                        // "" -> a per-user default
  std::string settingsFile;                       // "" -> the shipped settings
  std::string resourceDir;                        // "" -> next to the executable, then the source tree
  std::string traceFile;                          // "" -> no trace
  std::string screenshotDir;                      // "" -> no screenshots
  std::optional<long> frames;                     // headless run length in frames
  std::optional<double> seconds;                  // headless run length in seconds
  bool window = false;                            // open a real window instead of running headless
  float windowScale = 0.5f;                       // window size over the design size
  std::optional<std::pair<int, int>> windowSize;  // the screen in points; unset: from the scale
  int pixelDensity = 1;                           // pixels per point of that screen
  std::string expectScene;                        // "" -> no expectation; else exit 1 unless reached
  bool demoUi = false;                            // show the UI kit's views on the first scene
  std::string proxy;                              // "HOST:PORT" of a game proxy to log in to
  std::string login;                  // "" | "guest" | "mobile:NUMBER:CODE": the login module's auto-login
  bool tour = false;                  // the example modules walk the lobby and a table
  int enterGame = 0;                  // the lobby module enters this game's table at once (0: none)
  std::string modulesDir;             // "" -> modules come by the signed update
  bool watch = false;                 // reload changed modules of modulesDir
  std::optional<int> debugger;        // a loopback port to serve the debugger on (0: any free one)
  bool strict = false;                // any error reaching the error trap makes the run exit 1
  bool console = false;               // run Lua lines of standard input (or consolePort) between frames
  bool consolePortGiven = false;      // lines come over loopback TCP instead of standard input
  int consolePort = 0;                // 0 -> any free port
  std::string script;                 // a Lua file to run instead of the start-up scenes
  std::vector<std::string> args;      // the script's arguments (its `arg` table)
  bool dumpApi = false;               // print the published Lua API as JSON and exit
  std::string recordFile;             // "" -> not recorded; else the run's tape
  bool recordPersonal = false;        // the tape keeps personal data unmasked
  std::string replayFile;             // "" -> a live run; else the tape to replay
  bool replayChangedModules = false;  // replay even when the modules' digests differ
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // non-empty when the command line is wrong
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
std::string optionsHelp();

}  // namespace felt
