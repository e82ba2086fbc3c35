// The game proxy's byte stream as the socket client reads it: the fuzzed
// bytes arrive over a real loopback connection in pieces of a fuzzed size,
// and the client's two-state reader (header, then body) frames, decodes,
// logs and dispatches them like any other traffic.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/line_sink.h"
#include "core/event_bus.h"
#include "core/global_state.h"
#include "engine/director.h"
#include "fuzz_support.h"
#include "net/cc_game_socket.h"
#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "net/proto_folder.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/scripted_host.h"

namespace {

// Everything the socket needs, built once; only the socket is per input.
struct Services {
  Services() {
    felt::FileUtils files(felt::fuzz::sourcePath(""), felt::fuzz::scratchDir().string() + "/");
    felt::fuzz::require(felt::registerProtoFolder(codec, files, "proto/", log));
    gt.debugMode = true;  // received messages are dumped to the log too
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    felt::fuzz::require(listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&addr), length) == 0 &&
                        ::listen(listener, 4) == 0 &&
                        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) == 0);
    port = ntohs(addr.sin_port);
  }

  felt::ManualClock clock;
  felt::Director director{clock};
  felt::GlobalState gt{{1334, 750}, felt::TargetPlatform::Linux, &director.getScheduler()};
  felt::NullSink log;
  felt::EventBus bus{log};
  felt::ScriptedHost host;
  felt::ProtoCodec codec{log};
  felt::MsgProbuf probuf{codec, log};
  int listener = -1;
  std::uint16_t port = 0;
};

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Services s;
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0];
  ++data, --size;

  auto socket =
      felt::CCGameSocket::create({s.gt, s.bus, s.director.getScheduler(), s.clock, s.log, s.host, s.probuf});
  for (const felt::MsgIdRow& row : felt::msgIdRows())
    socket->registerMsgListener(row.id, {nullptr, {}, [](const felt::Value&) {}});
  socket->setIsStartGame(true);  // a logged-in session: heartbeat answers go to the socket itself
  felt::fuzz::require(socket->connect("127.0.0.1", felt::Value(static_cast<std::int64_t>(s.port)), true));
  const int peer = ::accept(s.listener, nullptr, nullptr);
  felt::fuzz::require(peer >= 0);

  while (size > 0 && socket->isConnectSucc) {
    const std::size_t n = std::min(piece, size);
    felt::fuzz::require(writeAll(peer, data, n));
    data += n, size -= n;
    socket->receive();
  }
  if (socket->isConnectSucc) socket->receive();
  ::close(peer);
  return 0;
}
