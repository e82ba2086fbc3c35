// The socket client's receive path (read, split into frames, decode, dispatch)
// against a plain libprotobuf DynamicMessage parse of the same bodies, and a
// connected tick with nothing to read against one bare receive system call.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/event_bus.h"
#include "core/global_state.h"
#include "engine/scheduler.h"
#include "net/cc_game_socket.h"
#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "platform/clock.h"
#include "platform/native_bridge.h"

// Counts every malloc of the process (glibc's own entry point does the work),
// so a benchmark can report allocations per frame.
namespace {
std::atomic<std::uint64_t> gMallocs{0};
}
extern "C" void* __libc_malloc(std::size_t size) noexcept;
extern "C" void* malloc(std::size_t size) noexcept {
  gMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

namespace felt {
namespace {

const char* const kProto = R"(
syntax = "proto3";
message UserInfo {
  int64 UserID = 1; string NickName = 2; string HeaderURL = 3;
  int64 GoldCoin = 4; int64 Diamond = 5; int32 Sex = 6;
}
message PlayerInfo {
  int64 UserID = 1; string NickName = 2; string HeaderURL = 3; int64 Chip = 4; int64 Diamond = 5;
  int32 Sex = 6; int32 SeatNo = 7; int64 FrontConnID = 8; int32 PlayStatus = 9; int32 SofaStatus = 10;
}
message Client2ProxyPushSysMsg { string Msg = 1; int32 Type = 2; }
message Client2ProxyAckGetBalance {
  int32 Ret = 1; int64 Gold = 2; int64 Deposit = 3; int64 Withdraw = 4; int64 UserID = 5; string Currency = 6;
}
message Client2ProxyAckLogin { int32 Ret = 1; UserInfo User = 2; string Token = 3; int64 ServerTime = 4; }
message Client2ProxyAckPlayerArrive { int32 Ret = 1; repeated PlayerInfo Players = 2; int32 DeskNo = 3; }
)";

class QuietSink final : public LineSink {
 public:
  void line(std::string_view) override {}
};

struct Body {
  std::uint32_t id;
  std::string type;
  std::string bytes;
};

Value player(std::mt19937& rng, int seat) {
  Value p = Value::table();
  p.set("UserID", static_cast<std::int64_t>(10000000 + rng() % 9000000));
  p.set("NickName", "Player" + std::to_string(rng() % 100000));
  p.set("HeaderURL", "https://cdn.example/avatar/" + std::to_string(rng() % 1000) + ".png");
  p.set("Chip", static_cast<std::int64_t>(rng() % 5000000));
  p.set("Diamond", static_cast<std::int64_t>(rng() % 1000));
  p.set("Sex", static_cast<int>(rng() % 2));
  p.set("SeatNo", seat);
  p.set("FrontConnID", static_cast<std::int64_t>(rng()));
  p.set("PlayStatus", 1);
  return p;
}

// A realistic mix: short pushes and balance answers, login answers, and
// table arrivals with several players, 20 to 400 bytes each.
std::vector<Body> makeBodies(const ProtoCodec& codec) {
  std::mt19937 rng(42);
  std::vector<Body> bodies;
  for (unsigned attempt = 0; bodies.size() < 256 && attempt < 100000; ++attempt) {
    Value m = Value::table();
    std::string type;
    switch (attempt % 4) {
      case 0:
        type = "Client2ProxyPushSysMsg";
        m.set("Msg", std::string(10 + rng() % 200, 'm'));
        m.set("Type", 2);
        break;
      case 1:
        type = "Client2ProxyAckGetBalance";
        m.set("Ret", 0);
        m.set("Gold", static_cast<std::int64_t>(rng() % 100000000));
        m.set("Deposit", static_cast<std::int64_t>(rng() % 100000000));
        m.set("Withdraw", static_cast<std::int64_t>(rng() % 100000000));
        m.set("UserID", static_cast<std::int64_t>(10000000 + rng() % 9000000));
        m.set("Currency", "INR");
        break;
      case 2: {
        type = "Client2ProxyAckLogin";
        Value u = player(rng, 0);
        Value user = Value::table();
        for (const char* k : {"UserID", "NickName", "HeaderURL", "Diamond", "Sex"}) user.set(k, u[k]);
        user.set("GoldCoin", static_cast<std::int64_t>(rng() % 100000000));
        m.set("Ret", 0);
        m.set("User", user);
        m.set("Token", std::string(32, 't'));
        m.set("ServerTime", static_cast<std::int64_t>(1796083200));
        break;
      }
      default: {
        type = "Client2ProxyAckPlayerArrive";
        Value players = Value::table();
        const int n = 1 + static_cast<int>(rng() % 5);
        for (int s = 0; s < n; ++s) players.asTable()->append(player(rng, s));
        m.set("Ret", 0);
        m.set("Players", players);
        m.set("DeskNo", 17);
        break;
      }
    }
    std::string bytes = codec.encode(type, m).value();
    if (bytes.size() < 20 || bytes.size() > 400) continue;
    bodies.push_back({findMsgId(type).value(), type, std::move(bytes)});
  }
  return bodies;
}

// A loopback listener standing in for the proxy; the bench writes frames
// into the accepted end.
struct LoopbackPair {
  int listenFd = -1;
  int serverFd = -1;
  std::uint16_t port = 0;

  LoopbackPair() {
    listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd, 1);
    socklen_t len = sizeof a;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  void accept() { serverFd = ::accept(listenFd, nullptr, nullptr); }
  void writeAll(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(serverFd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  ~LoopbackPair() {
    if (serverFd >= 0) ::close(serverFd);
    ::close(listenFd);
  }
};

// A connected socket client with a counting handler for every benchmark id.
struct Client {
  ManualClock clock;
  Scheduler scheduler;
  GlobalState gt{{1334, 750}, TargetPlatform::Linux, &scheduler};
  QuietSink log;
  EventBus bus{log};
  DesktopHost host;
  ProtoCodec codec{log};
  MsgProbuf probuf{codec, log};
  LoopbackPair pair;
  std::unique_ptr<CCGameSocket> socket;
  std::int64_t handled = 0;

  Client() {
    codec.registerProtoText("bench.proto", kProto);
    socket = CCGameSocket::create({gt, bus, scheduler, clock, log, host, probuf});
    socket->connect("127.0.0.1", Value(pair.port), true);
    pair.accept();
    for (const char* type : {"Client2ProxyPushSysMsg", "Client2ProxyAckGetBalance", "Client2ProxyAckLogin",
                             "Client2ProxyAckPlayerArrive"})
      socket->registerMsgListener(findMsgId(type).value(), {this, {}, [this](const Value&) { ++handled; }});
  }
};

// Frames of the bodies arrive in large reads (one write of the whole batch);
// each is read, decoded and handed to its handler.
void BM_ReceivePath(benchmark::State& state) {
  Client c;
  const std::vector<Body> bodies = makeBodies(c.codec);
  std::string batch;
  for (const Body& b : bodies) batch += getMessageHead(b.id, b.bytes) + b.bytes;
  const auto perBatch = static_cast<std::int64_t>(bodies.size());
  std::uint64_t mallocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t target = c.handled + perBatch;
    c.pair.writeAll(batch);
    const std::uint64_t before = gMallocs.load(std::memory_order_relaxed);
    state.ResumeTiming();
    while (c.handled < target) c.socket->receive();
    mallocs += gMallocs.load(std::memory_order_relaxed) - before;
  }
  state.counters["mallocs_per_message"] =
      static_cast<double>(mallocs) / static_cast<double>(state.iterations() * perBatch);
  state.SetItemsProcessed(state.iterations() * perBatch);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}

std::unique_ptr<google::protobuf::DescriptorPool> buildPool() {
  google::protobuf::io::ArrayInputStream input(kProto,
                                               static_cast<int>(std::char_traits<char>::length(kProto)));
  google::protobuf::io::Tokenizer tokenizer(&input, nullptr);
  google::protobuf::FileDescriptorProto file;
  google::protobuf::compiler::Parser parser;
  parser.Parse(&tokenizer, &file);
  file.set_name("bench.proto");
  auto pool = std::make_unique<google::protobuf::DescriptorPool>();
  pool->BuildFile(file);
  return pool;
}

// The same bodies parsed by libprotobuf alone: no socket, no tables, no dispatch.
void BM_ReceivePathRawParse(benchmark::State& state) {
  QuietSink log;
  ProtoCodec codec(log);
  codec.registerProtoText("bench.proto", kProto);
  const std::vector<Body> bodies = makeBodies(codec);
  auto pool = buildPool();
  google::protobuf::DynamicMessageFactory factory(pool.get());
  std::vector<std::unique_ptr<google::protobuf::Message>> messages;
  for (const Body& b : bodies)
    messages.emplace_back(factory.GetPrototype(pool->FindMessageTypeByName(b.type))->New());
  for (auto _ : state) {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      messages[i]->ParseFromArray(bodies[i].bytes.data(), static_cast<int>(bodies[i].bytes.size()));
      benchmark::DoNotOptimize(messages[i].get());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(bodies.size()));
}

// A connected, logged-in tick with nothing arriving and nothing queued.
void BM_IdleConnectedTick(benchmark::State& state) {
  Client c;
  c.socket->setIsStartGame(true);
  c.socket->heartbeatCD = 1e12;  // keep the heartbeat out of the measured frames
  const std::uint64_t recvBefore = c.socket->tcpConnection->receiveCalls();
  const std::uint64_t mallocBefore = gMallocs.load(std::memory_order_relaxed);
  for (auto _ : state) c.socket->update(1.0f / 60);
  const auto frames = static_cast<double>(state.iterations());
  state.counters["recv_calls_per_frame"] =
      static_cast<double>(c.socket->tcpConnection->receiveCalls() - recvBefore) / frames;
  state.counters["mallocs_per_frame"] =
      static_cast<double>(gMallocs.load(std::memory_order_relaxed) - mallocBefore) / frames;
}

// Baseline for the idle tick: one bare non-blocking receive on an idle
// connected loopback socket.
void BM_IdleRecvSyscall(benchmark::State& state) {
  Client c;
  char buf[28];
  for (auto _ : state) benchmark::DoNotOptimize(::recv(c.pair.serverFd, buf, sizeof buf, MSG_DONTWAIT));
}

BENCHMARK(BM_ReceivePathRawParse);
BENCHMARK(BM_ReceivePath);
BENCHMARK(BM_IdleRecvSyscall);
BENCHMARK(BM_IdleConnectedTick);

}  // namespace
}  // namespace felt
