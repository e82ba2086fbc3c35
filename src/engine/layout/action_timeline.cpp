/*
 * Plays keyed properties on a node tree by turning elapsed time into whole frames. Starting the
 * action resolves track names to nodes, a goto call picks the range, and step() then enters the
 * due frames in order, so a long dt skips no event. Entering a frame writes the properties first
 * and fires its events second, so a callback sees the node already in that frame's state.
 */
#include "engine/layout/action_timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/pixel_math.h"

namespace felt {
namespace {

// Frames are entered one by one, so a rate far beyond any display's would
// stall a step (and overflow the frame number); such a rate reads as unset.
constexpr float kMaxFps = 1000;

// Depth first, parent before children, so the first match in that order wins when names repeat;
// null when there is none.
Node* findByName(Node* root, const std::string& name) {
  if (!root || root->getName() == name) return root;
  for (const auto& child : root->getChildren())
    if (Node* n = findByName(child.get(), name)) return n;
  return nullptr;
}

}  // namespace

ActionTimeline::ActionTimeline(float fps, int duration, std::vector<Track> tracks,
                               std::vector<AnimationInfo> animations, std::multimap<int, std::string> events)
    : fps_(fps > 0 && fps <= kMaxFps ? fps : 60),
      duration_(std::max(0, duration)),
      tracks_(std::move(tracks)),
      animations_(std::move(animations)),
      events_(std::move(events)),
      end_(duration_) {}

void ActionTimeline::stop() {
  // Stopped by its node's cleanup: nothing calls the callbacks any more,
  // and they often hold the timeline or the node.
  if (target_ && target_->isDestroyed()) {
    onEvent_ = nullptr;
    onLast_ = nullptr;
  }
  Action::stop();
}

void ActionTimeline::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  targets_.clear();
  // Kept index for index with tracks_. A name that is not found leaves a null, and apply() skips
  // that track; nodes added or renamed later are not looked up again.
  for (const auto& t : tracks_) targets_.push_back(t.node.empty() ? target : findByName(target, t.node));
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& name) const {
  return std::any_of(animations_.begin(), animations_.end(), [&](const auto& a) { return a.name == name; });
}

bool ActionTimeline::play(const std::string& name, bool loop) {
  for (const auto& a : animations_) {
    if (a.name != name) continue;
    gotoFrameAndPlay(a.startIndex, a.endIndex, loop);
    return true;
  }
  return false;
}

void ActionTimeline::gotoFrameAndPlay(int start, int end, bool loop) {
  start_ = std::clamp(start, 0, duration_);
  // Clamped against the already clamped start, so the range is never reversed: with a duration of
  // 50, a request for 40 to 20 plays 40 to 40.
  end_ = std::clamp(end, start_, duration_);
  loop_ = loop;
  playing_ = true;
  time_ = 0;
  current_ = start_;
  enterFrame(current_);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
  playing_ = false;
  current_ = std::clamp(frame, 0, duration_);
  // Only the properties are written here; events of the frame do not fire.
  apply(current_);
}

void ActionTimeline::enterFrame(int frame) {
  apply(frame);
  auto [lo, hi] = events_.equal_range(frame);
  for (auto it = lo; it != hi; ++it)
    if (onEvent_) {
      FrameEventCallback callback = onEvent_;  // it may replace itself
      callback(it->second, frame);
    }
}

void ActionTimeline::step(float dt) {
  if (!playing_ || !target_) return;
  time_ += dt;
  // The small addition keeps a product such as 2.9999999 from being floored to 2 when frame 3 is
  // due.
  int frame = start_ + static_cast<int>(std::floor(time_ * fps_ + 1e-6));
  while (current_ < frame && playing_) {
    // The end frame is held until a frame past it is due. With a looping range 0..10 and frame 12
    // due, one length is taken off, leaving frame 2, and frames 0, 1 and 2 are entered in this
    // step.
    if (current_ >= end_) {
      if (onLast_) {
        std::function<void()> callback = onLast_;
        callback();
      }
      if (!loop_) {
        playing_ = false;
        return;
      }
      time_ -= (end_ - start_) / fps_;
      frame -= end_ - start_;
      current_ = start_;
      enterFrame(current_);
      // A one-frame range takes nothing off, so the loop would never catch up; it gets at most one
      // lap per step.
      if (end_ == start_) return;
      continue;
    }
    enterFrame(++current_);
  }
}

void ActionTimeline::apply(int frame) {
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    Node* node = i < targets_.size() ? targets_[i] : nullptr;
    const auto& keys = tracks_[i].keys;
    if (!node || keys.empty()) continue;
    // Finds the keys around the frame. Keys 0 and 10 with values 10 and 20 give t = 0.5 and 15 at
    // frame 5; before the first key or after the last, that key's value holds.
    auto next = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.frame > frame; });
    const Key& a = next == keys.begin() ? *next : *(next - 1);
    const Key& b = next == keys.end() ? a : *next;
    float t = b.frame == a.frame ? 0 : static_cast<float>(frame - a.frame) / (b.frame - a.frame);
    if (next == keys.begin()) t = 0;
    // In double: the difference of two large floats of opposite sign
    // overflows. A key reached exactly keeps its value, infinite ones too.
    auto at = [&](std::size_t k) {
      double va = k < a.value.size() ? a.value[k] : 0, vb = k < b.value.size() ? b.value[k] : va;
      return static_cast<float>(t == 0 || va == vb ? va : va + (vb - va) * t);
    };
    // Visibility is not blended: it keeps the earlier key's value until the next key is reached. A
    // property name not listed here changes nothing.
    const std::string& p = tracks_[i].property;
    if (p == "position")
      node->setPosition(at(0), at(1));
    else if (p == "scale")
      node->setScale(at(0), at(1));
    else if (p == "rotation")
      node->setRotation(at(0));
    else if (p == "opacity")
      node->setOpacity(static_cast<std::uint8_t>(std::clamp(clampToInt(at(0), 255), 0, 255)));  // NaN: 0
    else if (p == "visible")
      node->setVisible(a.value.empty() || a.value[0] != 0);
  }
}

}  // namespace felt
