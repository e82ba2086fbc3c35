#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace felt {

class Trace;

// How long the frames around a scene switch took, for the run trace: the
// frames just before a switch build the next scene, the ones just after
// show it first, so that is where a hitch is. One row per switch,
// {"kind":"scene_frames","name":<scene>,"frames":N,"longest_ms":X}, the
// longest frame from kBefore frames before the switch to kAfter after it
// (cut short by the next switch). Only the loop on the real clock times
// frames, so stepped frames report nothing.
class SceneFrameTimes {
 public:
  static constexpr std::size_t kBefore = 10;
  static constexpr std::size_t kAfter = 30;

  void sceneSwitched(std::string name, Trace* trace);
  // A frame of the loop ended after `seconds` of work (drawing included).
  void frameEnded(double seconds, Trace* trace);

 private:
  void report(Trace* trace);

  std::array<double, kBefore> recent_{};
  std::size_t recentNext_ = 0;
  std::string scene_;  // the scene being watched; empty when none
  std::size_t framesSeen_ = 0;
  double longest_ = 0;
};

}  // namespace felt
