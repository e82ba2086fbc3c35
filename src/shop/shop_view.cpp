#include "shop/shop_view.h"

namespace felt {

void showShopView(Scheduler& scheduler, const ViewFactory& createView, const Node::Ptr& parentView,
                  const Node::Ptr& removeView) {
  if (!parentView || !createView) return;
  scheduler.scheduleOnce(
      [createView, parent = std::weak_ptr<Node>(parentView),
       remove = std::weak_ptr<Node>(removeView)](float) {
        Node::Ptr target = parent.lock();
        if (!target) return;
        Node::Ptr view = createView(kShopViewModule);
        // Without a shop view the one it would replace stays, so the player
        // is never left with neither.
        if (!view) return;
        target->addChild(view);
        if (Node::Ptr old = remove.lock()) old->removeFromParent();
      },
      0);
}

}  // namespace felt
