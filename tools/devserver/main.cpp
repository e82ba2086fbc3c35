#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devserver/proxy_peer.h"

namespace {

constexpr const char* kHelp =
    "usage: felt-devserver [--proxy-port N] [--answer REQ=ACK]... [--help]\n"
    "\n"
    "A game-proxy peer on 127.0.0.1 for development and tests.\n"
    "  --proxy-port N    listen on port N (0, the default, picks a free port)\n"
    "  --answer REQ=ACK  answer every frame of message id REQ with an empty\n"
    "                    frame of message id ACK (may be repeated)\n"
    "  --help            show this text\n"
    "\n"
    "The first line on standard output is 'proxy listening on 127.0.0.1:N'.\n"
    "SIGINT or SIGTERM stops the peer.\n";

bool parseUnsigned(const char* text, unsigned long max, unsigned long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long port = 0;
  felt::devserver::ProxyPeer peer;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--proxy-port" && i + 1 < argc) {
      if (!parseUnsigned(argv[++i], 65535, port)) {
        std::fprintf(stderr, "felt-devserver: bad port '%s'\n", argv[i]);
        return 2;
      }
    } else if (arg == "--answer" && i + 1 < argc) {
      std::string spec = argv[++i];
      auto eq = spec.find('=');
      unsigned long req = 0, ack = 0;
      if (eq == std::string::npos || !parseUnsigned(spec.substr(0, eq).c_str(), 0xffffffffUL, req) ||
          !parseUnsigned(spec.substr(eq + 1).c_str(), 0xffffffffUL, ack)) {
        std::fprintf(stderr, "felt-devserver: bad --answer '%s' (want REQ=ACK)\n", spec.c_str());
        return 2;
      }
      peer.answer(static_cast<std::uint32_t>(req), static_cast<std::uint32_t>(ack));
    } else {
      std::fprintf(stderr, "felt-devserver: unknown argument '%s'\n%s", arg.c_str(), kHelp);
      return 2;
    }
  }

  // Block the stop signals before the peer's thread starts so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  if (!peer.start(static_cast<std::uint16_t>(port), &error)) {
    std::fprintf(stderr, "felt-devserver: cannot listen on port %lu: %s\n", port, error.c_str());
    return 1;
  }
  std::printf("proxy listening on 127.0.0.1:%u\n", static_cast<unsigned>(peer.port()));
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stopSignals, &sig);
  peer.stop();
  return 0;
}
