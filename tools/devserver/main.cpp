#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/build_info.h"
#include "devserver/cards.h"
#include "devserver/file_server.h"
#include "devserver/rummy_table.h"
#include "devserver/session_proxy.h"

namespace {

constexpr const char* kHelp =
    "usage: felt-devserver [--proxy-port N] [--proto DIR] [--update-dir DIR [--update-port N]]\n"
    "                      [--answer REQ=ACK]... [--marquee-every S] [--bet-seconds S]\n"
    "                      [--kick-on NAME=REASON]... [--kick-once NAME=REASON]...\n"
    "                      [--restart-after S [--down-seconds S]] [--refuse-connects]\n"
    "                      [--maintenance-after S]\n"
    "                      [--turn-seconds S] [--bot-seconds S] [--result-seconds S]\n"
    "                      [--bots N] [--gold N] [--deck GAME=CARDS]... [--games ID,...]\n"
    "                      [--draw-seconds S]\n"
    "                      [--quiet] [--help]\n"
    "\n"
    "A game proxy and an update server on 127.0.0.1 for development and tests.\n"
    "  --proxy-port N    game proxy port (0, the default, picks a free port); it\n"
    "                    answers logins, heartbeats, balance, time, game counts,\n"
    "                    room entry and leave as a session server would, and deals\n"
    "                    Dragon Tiger (game 1009) rounds to a player at its table\n"
    "                    and plays Teen Patti (1005) against bots\n"
    "  --proto DIR       the protocol schemas (default: the proto/ folder of the\n"
    "                    build's package, next to bin/)\n"
    "  --answer REQ=ACK  also answer every frame of message id REQ with an empty\n"
    "                    frame of message id ACK (may be repeated)\n"
    "  --kick-on NAME=REASON  answer every request of message type NAME with a\n"
    "                    kick-out of that reason, for scripted clients (may be\n"
    "                    repeated)\n"
    "  --kick-once NAME=REASON  the same for the first request of type NAME only\n"
    "  --restart-after S the proxy restarts once, S seconds after the first\n"
    "                    accepted login: it closes every connection, refuses\n"
    "                    connects for --down-seconds (default 1), then listens on\n"
    "                    its port again\n"
    "  --down-seconds S  how long the restart refuses connects\n"
    "  --refuse-connects the proxy refuses every connect, as a proxy down for\n"
    "                    maintenance does (its port is still reported)\n"
    "  --maintenance-after S  push the maintenance notice once, S seconds after\n"
    "                    the first login\n"
    "  --update-dir DIR  serve the files of DIR over HTTP: module packages, version\n"
    "                    files, the config file and back-end answers; a POST to\n"
    "                    /geolocation/v1/geolocate answers a fixed location\n"
    "  --update-port N   its port (0, the default, picks a free port)\n"
    "  --marquee-every S broadcast a marquee message every S seconds after a login\n"
    "                    (default 5; 0 never)\n"
    "  --bet-seconds S   the betting time of a Dragon Tiger round (default 6)\n"
    "  --turn-seconds S  how long a player has to act at a turn-based table\n"
    "                    (default 10; then he packs or folds)\n"
    "  --bot-seconds S   how long a bot thinks before it acts (default 0.8)\n"
    "  --result-seconds S how long a result stays before the next round (default 4)\n"
    "  --bots N          bots at the turn-based tables (1 to 5, default 3)\n"
    "  --gold N          the player's gold at his first login (default 5000)\n"
    "  --deck GAME=CARDS every round of game id GAME deals CARDS first, e.g.\n"
    "                    1005=AS,AH,AD,2C,7D,9H (rank A 2-9 T J Q K, suit S H C D;\n"
    "                    the table says in which order it deals)\n"
    "  --draw-seconds S  how long a treasure period sells before its draw\n"
    "                    (default 30)\n"
    "  --games ID,...    open only these games' rooms; the others answer 'Game\n"
    "                    does not exist' (result 10)\n"
    "  --quiet           no line per request and session event on standard output\n"
    "  --version         print the version and commit\n"
    "  --help            show this text\n"
    "\n"
    "The first line on standard output is 'proxy listening on 127.0.0.1:N'; with\n"
    "--update-dir the second is 'update server listening on 127.0.0.1:N'.\n"
    "SIGINT or SIGTERM stops both.\n";

// Marquee texts the dev server broadcasts in turn.
const std::vector<std::string> kMarquees = {
    "Welcome to Felt Cards! Invite friends and win bonus chips.",
    R"({"MSG":"Player Ravi won 25,000 chips at Dragon Tiger!"})",
    "Daily bonus: sign in seven days in a row for a mega reward.",
    R"({"MSG":"Teen Patti tournament starts at 20:00 tonight."})",
};

// end == text means there was no number at all, and a character left at end means trailing junk,
// as in 5s. The range turns away negatives, inf and nan, since nan fails each comparison;
// fractions such as 0.5 pass. out is overwritten even when the result is false.
bool parseSeconds(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && out >= 0 && out < 86400;
}

// strtoul reports overflow through errno, so errno is cleared first; a stale error would reject
// good input. With max 65535, 8080 passes, 70000 fails the range check and 80x fails on the
// leftover x.
bool parseUnsigned(const char* text, unsigned long max, unsigned long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && out <= max;
}

// Goes up from the executable's folder: /opt/felt/bin/felt-devserver gives
// /opt/felt/package/proto. The /proc link names the real file even when the program was found
// through PATH; argv[0] is used only where the link cannot be read.
std::string defaultProtoFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = argv0;
  return (exe.parent_path().parent_path() / "package" / "proto").string();
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long proxyPort = 0, updatePort = 0;
  std::string protoFolder = defaultProtoFolder(argv[0]), updateDir;
  felt::devserver::SessionProxy::Options proxyOptions;
  proxyOptions.marqueeEvery = 5;
  proxyOptions.maintenanceText = "The servers go down for maintenance in 10 minutes.";
  proxyOptions.marquees = kMarquees;
  proxyOptions.onlineCounts = {{1005, 1289}, {1004, 2311}, {1007, 642}, {1009, 1876}, {1003, 734},
                               {1011, 455},  {1006, 918},  {1008, 507}, {1010, 386}};
  bool quiet = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> answers;
  struct Kick {
    std::string name;
    long reason = 0;
    bool once = false;
  };
  std::vector<Kick> kicks;
  bool refuseConnects = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("felt-devserver %s (commit %s)\n", felt::buildVersion(), felt::buildCommit());
      return 0;
    }
    const char* value = nullptr;
    if (arg == "--proxy-port" || arg == "--update-port") {
      unsigned long& port = arg == "--proxy-port" ? proxyPort : updatePort;
      if (!(value = next()) || !parseUnsigned(value, 65535, port)) {
        std::fprintf(stderr, "felt-devserver: bad port for %s\n", arg.c_str());
        return 2;
      }
    } else if (arg == "--proto" && (value = next())) {
      protoFolder = value;
    } else if (arg == "--update-dir" && (value = next())) {
      updateDir = value;
    } else if (arg == "--answer" && (value = next())) {
      std::string spec = value;
      auto eq = spec.find('=');
      unsigned long req = 0, ack = 0;
      if (eq == std::string::npos || !parseUnsigned(spec.substr(0, eq).c_str(), 0xffffffffUL, req) ||
          !parseUnsigned(spec.substr(eq + 1).c_str(), 0xffffffffUL, ack)) {
        std::fprintf(stderr, "felt-devserver: bad --answer '%s' (want REQ=ACK)\n", spec.c_str());
        return 2;
      }
      answers.emplace_back(static_cast<std::uint32_t>(req), static_cast<std::uint32_t>(ack));
    } else if ((arg == "--marquee-every" || arg == "--bet-seconds" || arg == "--restart-after" ||
                arg == "--down-seconds" || arg == "--maintenance-after" || arg == "--turn-seconds" ||
                arg == "--bot-seconds" || arg == "--result-seconds" || arg == "--draw-seconds") &&
               (value = next())) {
      double& seconds = arg == "--marquee-every"       ? proxyOptions.marqueeEvery
                        : arg == "--bet-seconds"       ? proxyOptions.tableTiming.betting
                        : arg == "--down-seconds"      ? proxyOptions.downSeconds
                        : arg == "--maintenance-after" ? proxyOptions.maintenanceAfter
                        : arg == "--turn-seconds"      ? proxyOptions.turnTiming.turn
                        : arg == "--bot-seconds"       ? proxyOptions.turnTiming.bot
                        : arg == "--result-seconds"    ? proxyOptions.turnTiming.result
                        : arg == "--draw-seconds"      ? proxyOptions.treasurePeriod
                                                       : proxyOptions.restartAfter;
      if (!parseSeconds(value, seconds)) {
        std::fprintf(stderr, "felt-devserver: bad seconds for %s\n", arg.c_str());
        return 2;
      }
    } else if ((arg == "--kick-on" || arg == "--kick-once") && (value = next())) {
      const std::string spec = value;
      const auto eq = spec.find('=');
      unsigned long reason = 0;
      if (eq == std::string::npos || eq == 0 || !parseUnsigned(spec.substr(eq + 1).c_str(), 1000, reason)) {
        std::fprintf(stderr, "felt-devserver: bad %s '%s' (want NAME=REASON)\n", arg.c_str(), spec.c_str());
        return 2;
      }
      kicks.push_back({spec.substr(0, eq), static_cast<long>(reason), arg == "--kick-once"});
    } else if (arg == "--gold" && (value = next())) {
      unsigned long gold = 0;
      if (!parseUnsigned(value, 1000000000, gold)) {
        std::fprintf(stderr, "felt-devserver: bad --gold '%s' (want 0 to 1000000000)\n", value);
        return 2;
      }
      proxyOptions.gold = static_cast<std::int64_t>(gold);
    } else if (arg == "--bots" && (value = next())) {
      unsigned long bots = 0;
      if (!parseUnsigned(value, 5, bots) || bots == 0) {
        std::fprintf(stderr, "felt-devserver: bad --bots '%s' (want 1 to 5)\n", value);
        return 2;
      }
      proxyOptions.bots = static_cast<int>(bots);
    } else if (arg == "--deck" && (value = next())) {
      const std::string deck = value;
      const auto eq = deck.find('=');
      unsigned long game = 0;
      const bool gameOk = eq != std::string::npos && parseUnsigned(deck.substr(0, eq).c_str(), 99999, game);
      // Rummy deals from two decks.
      const int decks = felt::devserver::RummyTable::isRummy(static_cast<std::int64_t>(game)) ? 2 : 1;
      const auto cards = gameOk ? felt::devserver::parseCards(deck.substr(eq + 1), decks) : std::nullopt;
      if (!cards) {
        std::fprintf(stderr, "felt-devserver: bad --deck '%s' (want GAME=CARDS)\n", deck.c_str());
        return 2;
      }
      proxyOptions.decks[static_cast<std::int64_t>(game)] = *cards;
    } else if (arg == "--games" && (value = next())) {
      std::string list = value;
      std::size_t at = 0;
      while (at <= list.size()) {
        const auto end = std::min(list.find(',', at), list.size());
        unsigned long game = 0;
        if (!parseUnsigned(list.substr(at, end - at).c_str(), 99999, game)) {
          std::fprintf(stderr, "felt-devserver: bad --games '%s' (want ID,...)\n", value);
          return 2;
        }
        proxyOptions.games.insert(static_cast<std::int64_t>(game));
        at = end + 1;
      }
    } else if (arg == "--refuse-connects") {
      refuseConnects = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "felt-devserver: unknown or incomplete argument '%s'\n%s", arg.c_str(), kHelp);
      return 2;
    }
  }

  // One line per event; the proxy and the update server write from their own
  // threads, and stdio keeps each line whole.
  std::function<void(const std::string&)> event;
  if (!quiet) {
    event = [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    };
  }
  // Block the stop signals before any server thread starts so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The update server first: the player's avatar address names its port.
  std::string error;
  felt::devserver::FileServer files;
  files.onEvent = event;
  if (!updateDir.empty()) {
    if (!files.start(updateDir, static_cast<std::uint16_t>(updatePort), &error)) {
      std::fprintf(stderr, "felt-devserver: cannot start the update server: %s\n", error.c_str());
      return 1;
    }
    proxyOptions.headerUrl = "http://127.0.0.1:" + std::to_string(files.port()) + "/avatar/" +
                             std::to_string(proxyOptions.userId) + ".png";
  }
  proxyOptions.onEvent = event;
  felt::devserver::SessionProxy proxy{proxyOptions};
  for (const auto& [req, ack] : answers) proxy.peer().answer(req, ack);
  for (const Kick& kick : kicks) proxy.kickOn(kick.name, kick.reason, kick.once);
  if (!proxy.start(protoFolder, static_cast<std::uint16_t>(proxyPort), &error)) {
    std::fprintf(stderr, "felt-devserver: cannot start the proxy on port %lu: %s\n", proxyPort,
                 error.c_str());
    files.stop();
    return 1;
  }
  if (refuseConnects) proxy.peer().refuse();
  std::printf("proxy listening on 127.0.0.1:%u\n", static_cast<unsigned>(proxy.port()));
  if (!updateDir.empty()) {
    std::printf("update server listening on 127.0.0.1:%u\n", static_cast<unsigned>(files.port()));
  }
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stopSignals, &sig);
  files.stop();
  proxy.stop();
  return 0;
}
