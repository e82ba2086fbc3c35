/*
 * Loads a bone tree and its keyed animations from JSON, plays one animation at a time and draws
 * the atlas image of each bone that has one. Loading fills setup_, the rest pose, and animations_.
 * Playback never changes setup_: pose() rebuilds bones_ from it plus the sampled keys, and draw()
 * takes its bones from bones_. update() moves the clock, reports each finished pass to the handler
 * and then poses. Bones are stored with parents before children, which the loader enforces and
 * draw() depends on.
 */
#include "engine/widgets/skeleton_animation.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/file_utils.h"

namespace felt {
namespace {

constexpr float kPi = 3.14159265358979f;

// Interpolates linearly between the two keys around t and holds the first or last value outside
// them. Keys must be sorted by time, which the loader sees to. With keys (0, 0) and (2, 10), t =
// 0.5 gives 0 + 10 * 0.5 / 2 = 2.5. A track without keys gives 0.
float sample(const std::vector<SkeletonAnimation::Key>& keys, float t) {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // The first key at or after t closes the segment; earlier passes have already ruled out t <=
    // keys[i - 1].time.
    if (t <= keys[i].time) {
      const auto &a = keys[i - 1], &b = keys[i];
      float span = b.time - a.time;
      return span <= 0 ? b.value : a.value + (b.value - a.value) * (t - a.time) / span;
    }
  }
  return keys.back().value;
}

}  // namespace

// Builds the node piece by piece and returns it only when the whole file was accepted, so a
// failure half way drops the partial node. Bad numbers in optional fields fall back to defaults,
// while broken structure fails the load.
SkeletonAnimation::Ptr SkeletonAnimation::createWithJsonFile(Assets& assets, const std::string& jsonPath,
                                                             const std::string& atlasPath, float scale) {
  auto fail = [&](const std::string& why) -> Ptr {
    assets.log().line("skeleton could not be loaded: " + jsonPath + " (" + why + ")");
    return nullptr;
  };
  // The sprite-frame cache reports a bad atlas itself.
  if (!assets.spriteFrames().addSpriteFramesWithFile(atlasPath)) return nullptr;
  auto text = assets.files().getStringFromFile(jsonPath);
  if (!text) return fail("file not found");
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line tests.
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("not JSON");
  if (!doc.contains("bones") || !doc["bones"].is_array() || doc["bones"].empty()) return fail("no bones");
  auto node = std::make_shared<SkeletonAnimation>();
  std::map<std::string, int> index;
  auto num = [](const nlohmann::json& j, const char* k, float fallback) {
    return j.contains(k) && j[k].is_number() ? j[k].get<float>() : fallback;
  };
  // A bone may only name a parent listed before it. That rules out cycles and guarantees that a
  // parent's index is smaller than its child's.
  for (const auto& b : doc["bones"]) {
    if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) return fail("a bone without a name");
    Bone bone;
    bone.name = b["name"].get<std::string>();
    if (b.contains("parent")) {
      // A parent that is not a string is treated like an unknown name and fails the load.
      auto it = b["parent"].is_string() ? index.find(b["parent"].get<std::string>()) : index.end();
      if (it == index.end()) return fail("bone " + bone.name + " names no earlier parent");
      bone.parent = it->second;
    }
    bone.x = num(b, "x", 0), bone.y = num(b, "y", 0), bone.rotation = num(b, "rotation", 0);
    bone.scale = num(b, "scale", 1);
    if (b.contains("attachment") && b["attachment"].is_string()) {
      bone.attachment = assets.spriteFrames().getSpriteFrame(b["attachment"].get<std::string>());
      if (!bone.attachment)
        return fail("attachment " + b["attachment"].get<std::string>() + " not in the atlas");
    }
    // The size before the push is the position this bone is about to take. With a repeated name
    // the later bone replaces the earlier one here, so timelines reach the later one.
    index[bone.name] = static_cast<int>(node->setup_.size());
    node->setup_.push_back(std::move(bone));
  }
  if (doc.contains("animations") && doc["animations"].is_object()) {
    for (const auto& [name, a] : doc["animations"].items()) {
      // A negative duration is refused because update() subtracts the duration to wrap the time.
      // Zero is accepted, and update() plays it as a single pass even when looping.
      if (!a.is_object() || !a.contains("duration") || !a["duration"].is_number() ||
          a["duration"].get<float>() < 0)
        return fail("animation " + name + " has no duration");
      Animation anim;
      anim.duration = a["duration"].get<float>();
      if (a.contains("timelines") && a["timelines"].is_array()) {
        for (const auto& t : a["timelines"]) {
          Track track;
          auto bone = t.contains("bone") && t["bone"].is_string() ? index.find(t["bone"].get<std::string>())
                                                                  : index.end();
          if (bone == index.end() || !t.contains("property") || !t["property"].is_string() ||
              !t.contains("keys") || !t["keys"].is_array())
            return fail("animation " + name + " has a malformed timeline");
          track.bone = bone->second;
          track.property = t["property"].get<std::string>();
          // A key that lacks a numeric time or value gets 0 for it.
          for (const auto& k : t["keys"]) track.keys.push_back({num(k, "time", 0), num(k, "value", 0)});
          // sample() searches forward and needs ascending times; the file may list keys in any
          // order.
          std::sort(track.keys.begin(), track.keys.end(), [](auto& x, auto& y) { return x.time < y.time; });
          anim.tracks.push_back(std::move(track));
        }
      }
      node->animations_[name] = std::move(anim);
    }
  }
  // Gives draw() the rest pose to show until an animation is set.
  node->bones_ = node->setup_;
  node->setScale(scale);
  if (doc.contains("size") && doc["size"].is_array() && doc["size"].size() == 2 &&
      doc["size"][0].is_number() && doc["size"][1].is_number())
    node->setContentSize({doc["size"][0].get<float>(), doc["size"][1].get<float>()});
  node->scheduleUpdate();
  return node;
}

// Restarts the clock and the pass count even if `name` is already playing. A refused call leaves
// the current playback as it was.
bool SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
  setNeedsRedraw();
  if (trackIndex != 0 || !animations_.count(name)) return false;
  current_ = name;
  loop_ = loop;
  playing_ = true;
  time_ = 0;
  loops_ = 0;
  // Poses at once, so the first key values show without waiting for the next update().
  pose(0);
  return true;
}

// Returns to the rest pose. The emptied name also tells update() that a handler stopped the
// playback.
void SkeletonAnimation::clearTracks() {
  playing_ = false;
  current_.clear();
  bones_ = setup_;
}

float SkeletonAnimation::getAnimationDuration(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? -1 : it->second.duration;
}

std::vector<std::string> SkeletonAnimation::getAnimationNames() const {
  std::vector<std::string> names;
  for (const auto& [name, a] : animations_) names.push_back(name);
  return names;
}

// Needs current_ to name a loaded animation, as at() throws otherwise. Values are relative to the
// rest pose: a setup rotation of 30 with a key value of 15 gives 45, and a setup scale of 2 with
// 0.5 gives 1. Alpha is instead set directly, limited to 0..1. If two tracks drive the same
// property of a bone, the later one wins, and unknown properties have no effect.
void SkeletonAnimation::pose(float time) {
  bones_ = setup_;
  const Animation& a = animations_.at(current_);
  for (const auto& t : a.tracks) {
    Bone& b = bones_[t.bone];
    float v = sample(t.keys, time);
    if (t.property == "rotation")
      b.rotation = setup_[t.bone].rotation + v;
    else if (t.property == "x")
      b.x = setup_[t.bone].x + v;
    else if (t.property == "y")
      b.y = setup_[t.bone].y + v;
    else if (t.property == "scale")
      b.scale = setup_[t.bone].scale * v;
    else if (t.property == "alpha")
      b.alpha = std::clamp(v, 0.0f, 1.0f);
  }
}

void SkeletonAnimation::update(float dt) {
  setNeedsRedraw();
  if (!playing_) return;
  const float duration = animations_.at(current_).duration;
  time_ += dt;
  // One long frame can finish several passes, each reported separately. Looping with duration 0.5,
  // a time of 1.1 drops to 0.6 and then 0.1, so the handler runs twice and the pose is taken at
  // 0.1.
  while (playing_ && time_ >= duration) {
    ++loops_;
    // A copy, because the handler may change current_ and the name is compared afterwards.
    std::string name = current_;
    // Subtracting keeps the time left over past the end, so loops don't drift. A zero duration
    // must not get here, since subtracting it would never end the loop.
    if (loop_ && duration > 0) {
      time_ -= duration;
    } else {
      // Stops exactly at the end, so the last pose stays on screen.
      time_ = duration;
      playing_ = false;
    }
    auto keep = weak_from_this().lock();  // the handler may remove this node
    if (onComplete_) {
      CompleteHandler handler = onComplete_;  // it may replace itself
      handler(0, name, loops_);
    }
    // The new pose was already set by setAnimation() or clearTracks(), and `duration` belongs to
    // the old animation.
    if (current_ != name) return;  // the handler started another animation
  }
  if (!current_.empty()) pose(time_);
}

void SkeletonAnimation::onCleanup() {
  onComplete_ = nullptr;
}

void SkeletonAnimation::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  Size s = getContentSize();
  // Bones hang from the centre of the content.
  std::vector<AffineTransform> at(bones_.size());
  // One forward pass is enough because at[b.parent] is already filled when a child needs it.
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    const Bone& b = bones_[i];
    // Degrees become radians with the sign reversed: 90 gives r = -pi/2, so c is about 0 and sn
    // about -b.scale. Scale is folded into the matrix and therefore passes on to child bones.
    float r = -b.rotation * kPi / 180, c = std::cos(r) * b.scale, sn = std::sin(r) * b.scale;
    AffineTransform local{c, sn, -sn, c, b.x, b.y};
    AffineTransform parent =
        b.parent >= 0 ? at[b.parent] : world * AffineTransform{1, 0, 0, 1, s.width / 2, s.height / 2};
    at[i] = parent * local;
    // Skips only the drawing; at[i] is set by now, so a bone without an image still carries its
    // children.
    if (!b.attachment) continue;
    const PixelRect& rect = b.attachment->rect;
    // The image is centred on the bone's origin: a 40 by 20 rect is drawn at {-20, -10, 40, 20}.
    // Alpha applies to this bone alone and is not passed on to its children.
    float w = static_cast<float>(rect.w), h = static_cast<float>(rect.h);
    canvas.drawImage(at[i], *b.attachment->texture, rect, {-w / 2, -h / 2, w, h},
                     static_cast<std::uint8_t>(opacity * b.alpha), getDisplayedColor());
  }
}

}  // namespace felt
