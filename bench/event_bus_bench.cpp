// Bus dispatch against a plain loop of the same std::function calls, with the
// heap allocations made per dispatch reported as a counter.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <span>
#include <vector>

#include "base/line_sink.h"
#include "core/event_bus.h"

// The counting new allocates with malloc, so free is the matching release;
// g++ cannot see that pairing once the operators are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<std::size_t> gAllocations{0};

}  // namespace

// felt-bench counts every plain heap allocation; the counter costs one
// relaxed increment, so the other benchmarks are not skewed.
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace felt {
namespace {

using Call = std::function<void(const Value&, std::span<const Value>)>;

// A realistic event name: longer than the small-string buffer, as most are.
const char* const kEventName = "UI_GetBalanceAck";

Call makeSubscriber(std::int64_t& sum) {
  return [&sum](const Value&, std::span<const Value> args) { sum += args[0].asInteger(); };
}

void reportAllocations(benchmark::State& state, std::size_t before) {
  std::size_t made = gAllocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs_per_dispatch"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// Publishers resolve their event's name once (EventBus::key) and dispatch by
// the key; BM_BusDispatchByName is the text path that finds the name each time.
template <bool kByName>
void busDispatch(benchmark::State& state) {
  const auto k = static_cast<std::size_t>(state.range(0));
  NullSink sink;
  EventBus bus(sink);
  std::vector<char> targets(k);
  std::int64_t sum = 0;
  for (char& target : targets) {
    bus.registerEventListener(kEventName, {{&target, &sum}, {}, makeSubscriber(sum)});
  }
  const Value name(kEventName);
  const EventBus::Key key = bus.key(name);
  const Value args[] = {Value(1)};
  std::size_t before = gAllocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    if constexpr (kByName) {
      bus.dispatchEvent(name, args);
    } else {
      bus.dispatchEvent(key, args);
    }
    benchmark::ClobberMemory();
  }
  reportAllocations(state, before);
  benchmark::DoNotOptimize(sum);
}

void BM_BusDispatch(benchmark::State& state) {
  busDispatch<false>(state);
}
void BM_BusDispatchByName(benchmark::State& state) {
  busDispatch<true>(state);
}

void BM_DirectCall(benchmark::State& state) {
  const auto k = static_cast<std::size_t>(state.range(0));
  std::int64_t sum = 0;
  std::vector<Call> calls;
  for (std::size_t i = 0; i < k; ++i) calls.push_back(makeSubscriber(sum));
  const Value name(kEventName);
  const Value args[] = {Value(1)};
  std::size_t before = gAllocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    for (std::size_t i = calls.size(); i > 0; --i) calls[i - 1](name, args);
    benchmark::ClobberMemory();
  }
  reportAllocations(state, before);
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_BusDispatch)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_BusDispatchByName)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_DirectCall)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
}  // namespace felt
