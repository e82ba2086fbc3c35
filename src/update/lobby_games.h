#pragma once

#include <optional>
#include <vector>

#include "engine/geometry.h"

namespace felt {

// The lobby's games in lobby order, by game id: store-review builds offer
// Rummy alone.
std::vector<int> getGameConfig(bool googlePlayApk);

// Where the lobby puts its game buttons for `gameCount` games, in points of
// a window of `winSize`; nothing for a count without a layout (0, or above 6).
std::optional<std::vector<Vec2>> getGameBtnPositionList(std::size_t gameCount, Size winSize);

// Edition switches offered to the updated modules; no edition of this build
// hides the treasure game or has a layout of its own.
inline bool getIsHideStarwell() {
  return false;
}
inline bool getIsSorvelApk() {
  return false;
}
inline bool getIsMapletApk() {
  return false;
}
inline bool getisBriskenApk() {
  return false;
}
inline bool getisQuilletApk() {
  return false;
}

}  // namespace felt
