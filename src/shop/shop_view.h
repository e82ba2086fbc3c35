#pragma once

#include <functional>
#include <string>

#include "engine/node.h"
#include "engine/scheduler.h"

namespace felt {

inline constexpr const char* kShopViewModule = "lmain/shop/ShopView";

// Builds a view of an updated module (its `create` with no arguments);
// null when the module is missing.
using ViewFactory = std::function<Node::Ptr(const std::string& module)>;

// Opens the shop view on the next frame: added to `parentView`, with
// `removeView` detached. Nothing without a parent, with a parent gone by
// then, or when the module builds no view (`removeView` then stays).
void showShopView(Scheduler& scheduler, const ViewFactory& createView, const Node::Ptr& parentView,
                  const Node::Ptr& removeView = nullptr);

}  // namespace felt
