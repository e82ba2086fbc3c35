/*
 * Builds a table view and a skeletal animation for UI scenes and reads back the window's frame
 * size. The animation's clean-up runs in stages: the skeleton reports completion, the parent node
 * runs a delay, and a last call removes the skeleton and tells the caller. Either node may go away
 * between stages, so life watches are checked before a raw pointer is used.
 */
#include "ui/scene_helpers.h"

#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "ui/ui_context.h"

namespace felt {

TableView::Ptr createTableView(Size contentSize, float x, float y) {
  TableView::Ptr table = TableView::create(contentSize);
  table->setDirection(ScrollView::Direction::VERTICAL);
  table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
  table->setPosition(x, y);
  table->setTouchEnabled(true);
  return table;
}

SkeletonAnimation::Ptr addSkeletonAnimation(UiContext& ui, const std::string& jsonPath,
                                            const std::string& atlasPath, const std::string& actionName,
                                            Node* parentNode, std::optional<bool> isLoop,
                                            std::optional<bool> completeRemoveSelf,
                                            std::function<void()> completeCallback, float nDelayTime) {
  const bool loop = isLoop.value_or(true);
  SkeletonAnimation::Ptr skeleton = SkeletonAnimation::createWithJsonFile(ui.assets, jsonPath, atlasPath, 1);
  if (!skeleton) return nullptr;
  skeleton->setAnimation(0, actionName, loop);
  skeleton->setScale(1);
  skeleton->setPosition(ui.gt.winCenter);
  if (parentNode) parentNode->addChild(skeleton, 999999);

  // Comparing an optional with a value makes an absent one fail, so leaving out either flag, or
  // the parent, means no listener and a completeCallback that never runs.
  if (isLoop == false && completeRemoveSelf == true && parentNode) {
    SkeletonAnimation* raw = skeleton.get();
    LifeWatch parentLife = parentNode->lifeWatch();
    skeleton->setCompleteListener(
        [raw, parentNode, parentLife, nDelayTime, completeCallback](int, const std::string&, int) {
          if (parentLife.destroyed()) return;
          LifeWatch life = raw->lifeWatch();
          // The delay runs on the parent, so the skeleton may be gone when it ends: only the
          // removal is then skipped, and completeCallback still runs.
          parentNode->runAction(
              Sequence::create(DelayTime::create(nDelayTime), CallFunc::create([raw, life, completeCallback] {
                                 if (!life.destroyed()) raw->removeFromParent(true);
                                 if (completeCallback) completeCallback();
                               })));
        });
  }
  return skeleton;
}

Size getFrameSize(const UiContext& ui) {
  return ui.frameSize;
}

}  // namespace felt
