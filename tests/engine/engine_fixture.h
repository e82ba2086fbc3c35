/*
 * Gives engine tests a director on a manual clock with a scene already running, so that time
 * passes only when a test steps a frame.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "platform/clock.h"

namespace felt::test {

inline constexpr float kFrame = 1.0f / 60;

// A director on a manual clock with a scene already running.
struct EngineFixture {
  // Must stay above the director, which is built with it and so has to be destroyed first.
  ManualClock clock;
  Director director{clock};
  Scene::Ptr scene = Scene::create("TestScene");

  EngineFixture() {
    director.runWithScene(scene);
    // runWithScene alone does not start the scene; a step of zero length does, without moving the
    // clock.
    director.step(0);
  }

  void frames(int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) director.step(dt);
  }

  Node::Ptr addNode(Node* parent, Vec2 position, Size size, int z = 0) {
    Node::Ptr node = Node::create();
    node->setPosition(position);
    node->setContentSize(size);
    parent->addChild(node, z);
    return node;
  }
};

// Records node events as "name:event".
inline void recordEvents(Node& node, const std::string& name, std::vector<std::string>& log) {
  // The name is copied but the log is held by reference, so it must outlive the node's last event.
  node.registerScriptHandler([&log, name](const std::string& event) { log.push_back(name + ":" + event); });
}

}  // namespace felt::test
