#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/cache/assets.h"
#include "engine/node.h"
#include "engine/render/drawable.h"

namespace felt {

// A small skeletal animation: a tree of bones with atlas images attached,
// and named animations of keyed bone properties with a duration each (the
// data format is in docs/layout-format.md). Playback follows the node's
// frames; each pass that reaches the end reports completion, and a looping
// animation then starts over.
class SkeletonAnimation : public Node, public Drawable {
 public:
  using Ptr = std::shared_ptr<SkeletonAnimation>;
  using CompleteHandler = std::function<void(int trackIndex, const std::string& animation, int loopCount)>;

  struct Key {
    float time = 0;
    float value = 0;
  };
  struct Track {
    int bone = 0;
    std::string property;  // "rotation", "x", "y", "scale", "alpha"
    std::vector<Key> keys;
  };
  struct Animation {
    float duration = 0;
    std::vector<Track> tracks;
  };
  struct Bone {
    std::string name;
    int parent = -1;
    float x = 0, y = 0, rotation = 0, scale = 1, alpha = 1;
    SpriteFramePtr attachment;
  };

  // nullptr, with one log line, for a missing or malformed data file or atlas.
  static Ptr createWithJsonFile(Assets& assets, const std::string& jsonPath, const std::string& atlasPath,
                                float scale = 1);

  // Plays `name` from its start; false for an unknown name. Only track 0 exists.
  bool setAnimation(int trackIndex, const std::string& name, bool loop);
  void clearTracks();
  const std::string& getCurrentAnimationName() const { return current_; }
  bool isLooping() const { return loop_; }
  bool isPlaying() const { return playing_; }
  float getAnimationDuration(const std::string& name) const;  // -1 when unknown
  std::vector<std::string> getAnimationNames() const;
  void setCompleteListener(CompleteHandler handler) { onComplete_ = std::move(handler); }

  void update(float dt) override;
  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 protected:
  // The completion handler often holds this node; a destroyed one drops it.
  void onCleanup() override;

 private:
  void pose(float time);

  std::vector<Bone> setup_;
  std::vector<Bone> bones_;
  std::map<std::string, Animation> animations_;
  std::string current_;
  bool loop_ = false;
  bool playing_ = false;
  float time_ = 0;
  int loops_ = 0;
  CompleteHandler onComplete_;
};

}  // namespace felt
