// The socket client's receive path (read, split into frames, decode, dispatch)
// against a plain libprotobuf DynamicMessage parse of the same bodies, and a
// connected tick with nothing to read against one bare receive system call.
#include <benchmark/benchmark.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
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
#include "receive_bodies.h"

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

using bench::Body;
using bench::kReceiveProto;
using bench::LoopbackPair;
using bench::makeBodies;

class QuietSink final : public LineSink {
 public:
  void line(std::string_view) override {}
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
    codec.registerProtoText("bench.proto", kReceiveProto);
    socket = CCGameSocket::create({gt, bus, scheduler, clock, log, host, probuf});
    socket->connect("127.0.0.1", Value(pair.port), true);
    pair.accept();
    for (const char* type : bench::kReceiveTypes)
      socket->registerMsgListener(findMsgId(type).value(), {this, {}, [this](const Value&) { ++handled; }});
  }
};

// Frames of the bodies arrive in large reads (one write of the whole batch);
// each is read, decoded and handed to its handler.
void BM_ReceivePath(benchmark::State& state) {
  Client c;
  const std::vector<Body> bodies = makeBodies(c.codec);
  const std::string batch = bench::frameBatch(bodies);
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
  google::protobuf::io::ArrayInputStream input(
      kReceiveProto, static_cast<int>(std::char_traits<char>::length(kReceiveProto)));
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
  codec.registerProtoText("bench.proto", kReceiveProto);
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
