#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/geometry.h"

namespace felt {

// A layout's timeline: keyed node properties over frames, named animations
// (frame ranges) and frame events. Run it on the layout's root
// (root->runAction(timeline)); it never finishes by itself.
class ActionTimeline : public Action {
 public:
  using Ptr = std::shared_ptr<ActionTimeline>;
  using FrameEventCallback = std::function<void(const std::string& event, int frame)>;

  struct Key {
    int frame = 0;
    std::vector<float> value;  // one number (opacity, rotation, visible) or two (position, scale)
  };
  struct Track {
    std::string node;       // a name under the root; "" is the root itself
    std::string property;   // "position", "scale", "rotation", "opacity", "visible"
    std::vector<Key> keys;  // by frame
  };
  struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
  };

  ActionTimeline(float fps, int duration, std::vector<Track> tracks, std::vector<AnimationInfo> animations,
                 std::multimap<int, std::string> events);

  // Plays a named animation; false for an unknown name.
  bool play(const std::string& name, bool loop);
  void gotoFrameAndPlay(int start, int end, bool loop);
  void gotoFrameAndPause(int frame);
  void pause() { playing_ = false; }
  void resume() { playing_ = true; }
  bool isPlaying() const { return playing_; }
  int getCurrentFrame() const { return current_; }
  int getDuration() const { return duration_; }
  bool IsAnimationInfoExists(const std::string& name) const;
  void setFrameEventCallFunc(FrameEventCallback callback) { onEvent_ = std::move(callback); }
  void setLastFrameCallFunc(std::function<void()> callback) { onLast_ = std::move(callback); }

  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float) override {}
  bool isDone() const override { return false; }

 private:
  void apply(int frame);
  void enterFrame(int frame);

  float fps_;
  int duration_;
  std::vector<Track> tracks_;
  std::vector<AnimationInfo> animations_;
  std::multimap<int, std::string> events_;
  std::vector<Node*> targets_;
  int start_ = 0, end_ = 0, current_ = 0;
  double time_ = 0;
  bool loop_ = false;
  bool playing_ = false;
  FrameEventCallback onEvent_;
  std::function<void()> onLast_;
};

}  // namespace felt
