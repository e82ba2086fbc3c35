#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/widgets/skeleton_animation.h"
#include "engine/widgets/table_view.h"

namespace felt {

class UiContext;

// A vertical table view of `contentSize` at (x, y), rows filled from the top
// and touch enabled; the caller installs the data-source handlers and loads.
TableView::Ptr createTableView(Size contentSize, float x, float y);

// Plays `actionName` of a skeletal animation at winCenter inside
// `parentNode` (local z-order 999999). It loops unless `isLoop` says
// otherwise; only a non-looping animation with `completeRemoveSelf` true
// removes itself `nDelayTime` seconds after completing, then calls
// `completeCallback`. Null when the data cannot be loaded.
SkeletonAnimation::Ptr addSkeletonAnimation(UiContext& ui, const std::string& jsonPath,
                                            const std::string& atlasPath, const std::string& actionName,
                                            Node* parentNode, std::optional<bool> isLoop = std::nullopt,
                                            std::optional<bool> completeRemoveSelf = std::nullopt,
                                            std::function<void()> completeCallback = {},
                                            float nDelayTime = 0);

// The device window's frame size in pixels.
Size getFrameSize(const UiContext& ui);

}  // namespace felt
