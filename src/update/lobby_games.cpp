#include "update/lobby_games.h"

namespace felt {

namespace {

constexpr int kPoker = 1003;
constexpr int kRummy = 1004;
constexpr int kThreeCard = 1005;
constexpr int kTreasure = 1007;
constexpr int kLhd = 1009;
constexpr int kPokerWar = 1011;

}  // namespace

std::vector<int> getGameConfig(bool googlePlayApk) {
  if (googlePlayApk) return {kRummy};
  return {kThreeCard, kRummy, kTreasure, kLhd, kPoker, kPokerWar};
}

std::optional<std::vector<Vec2>> getGameBtnPositionList(std::size_t gameCount, Size winSize) {
  // Fractions of the window width and height.
  static const std::vector<std::vector<Vec2>> kLayouts = {
      {{0.5f, 0.5f}},
      {{0.3f, 0.5f}, {0.7f, 0.5f}},
      {{0.2f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.5f}},
      {{0.14f, 0.5f}, {0.38f, 0.5f}, {0.62f, 0.5f}, {0.86f, 0.5f}},
      {{0.14f, 0.68f}, {0.38f, 0.68f}, {0.62f, 0.68f}, {0.86f, 0.68f}, {0.14f, 0.315f}},
      // The last two sit at and beyond the right edge; the lobby scrolls them in.
      {{0.14f, 0.5f}, {0.38f, 0.5f}, {0.62f, 0.5f}, {0.86f, 0.5f}, {1.0f, 0.5f}, {1.14f, 0.5f}},
  };
  if (gameCount == 0 || gameCount > kLayouts.size()) return std::nullopt;
  std::vector<Vec2> points;
  for (const Vec2& f : kLayouts[gameCount - 1])
    points.emplace_back(f.x * winSize.width, f.y * winSize.height);
  return points;
}

}  // namespace felt
