// Frame cost of the engine core: timers, a large idle scene, running actions
// and a touch that has to find its listener in a big tree. Each case reports
// ns per frame; compare against EngineFrame_EmptyScene from the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/action_composite.h"
#include "engine/action_move.h"
#include "engine/director.h"
#include "engine/touch_listener.h"
#include "platform/clock.h"

namespace felt {
namespace {

constexpr float kFrame = 1.0f / 60;

// `count` nodes in groups of ten under a row of panels, as layouts nest.
std::vector<Node::Ptr> buildScene(Scene& scene, int count) {
  std::vector<Node::Ptr> nodes;
  Node::Ptr panel;
  for (int i = 0; i < count; ++i) {
    Node::Ptr node = Node::create();
    node->setContentSize({20, 20});
    node->setPosition(static_cast<float>(i % 60) * 20, static_cast<float>(i / 60 % 36) * 20);
    if (i % 10 == 0) {
      scene.addChild(node, i % 3);
      panel = node;
    } else {
      panel->addChild(node, i % 2 ? -1 : 1);
    }
    nodes.push_back(node);
  }
  return nodes;
}

struct Bed {
  ManualClock clock;
  Director director{clock};
  Scene::Ptr scene = Scene::create("BenchScene");
  std::vector<Node::Ptr> nodes;

  explicit Bed(int nodeCount) {
    nodes = buildScene(*scene, nodeCount);
    director.runWithScene(scene);
    director.step(0);
  }
};

void EngineFrame_EmptyScene(benchmark::State& state) {
  Bed bed(0);
  for (auto _ : state) bed.director.step(kFrame);
}
BENCHMARK(EngineFrame_EmptyScene);

void EngineFrame_100Timers1000IdleNodes(benchmark::State& state) {
  Bed bed(1000);
  int fired = 0;
  for (int i = 0; i < 100; ++i) {
    // Half every frame (socket ticks), half on intervals (watches, marquees).
    float interval = i % 2 ? 0.0f : 0.05f * static_cast<float>(1 + i % 20);
    bed.director.getScheduler().scheduleScriptFunc([&fired](float) { ++fired; }, interval, false);
  }
  for (auto _ : state) bed.director.step(kFrame);
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(EngineFrame_100Timers1000IdleNodes);

void runSwings(Bed& bed) {
  for (int i = 0; i < 50; ++i) {
    bed.nodes[static_cast<std::size_t>(i * 37)]->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {-10, 0}))));
  }
}

// The same frame without the touch, to split the cost.
void EngineFrame_50Actions2000Nodes(benchmark::State& state) {
  Bed bed(2000);
  runSwings(bed);
  for (auto _ : state) bed.director.step(kFrame);
}
BENCHMARK(EngineFrame_50Actions2000Nodes);

void EngineFrame_50Actions2000NodesWithTouch(benchmark::State& state) {
  Bed bed(2000);
  runSwings(bed);
  // Twenty controls spread over the tree, each testing the point itself.
  int hits = 0;
  for (int i = 0; i < 20; ++i) {
    Node* node = bed.nodes[static_cast<std::size_t>(i * 97 + 5)].get();
    auto listener = TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [node, &hits](const Touch& t) {
      bool hit = node->hitTest(t.getLocation());
      hits += hit;
      return hit;
    };
    node->addTouchListener(listener);
  }
  TouchDispatcher& touch = bed.director.getTouchDispatcher();
  for (auto _ : state) {
    bed.director.step(kFrame);
    touch.touchBegan(7, 7);
    touch.touchEnded(7, 7);
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(EngineFrame_50Actions2000NodesWithTouch);

void EngineFrame_DrawOrder2000Nodes(benchmark::State& state) {
  Bed bed(2000);
  std::vector<Node*> order;
  for (auto _ : state) {
    bed.scene->collectDrawOrder(order);
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(EngineFrame_DrawOrder2000Nodes);

// Toasts and overlays lift a few nodes by global z-order; the order is then sorted.
void EngineFrame_DrawOrder2000NodesSomeLifted(benchmark::State& state) {
  Bed bed(2000);
  for (std::size_t i = 0; i < bed.nodes.size(); i += 100) bed.nodes[i]->setGlobalZOrder(10000.0f + i);
  std::vector<Node*> order;
  for (auto _ : state) {
    bed.scene->collectDrawOrder(order);
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(EngineFrame_DrawOrder2000NodesSomeLifted);

}  // namespace
}  // namespace felt
