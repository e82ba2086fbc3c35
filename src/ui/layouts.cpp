/*
 * Loads layout files through a LayoutReader made for the call and scales the root when asked and
 * gt holds a scaleFactor.
 */
#include "ui/layouts.h"

#include "ui/ui_context.h"

namespace felt {

namespace {

void applyScale(UiContext& ui, Node& root, bool isScale) {
  if (isScale && ui.gt.scaleFactor) root.setScale(static_cast<float>(*ui.gt.scaleFactor));
}

}  // namespace

Node::Ptr createCSNode(UiContext& ui, const std::string& csbFileName, bool isScale) {
  Node::Ptr root = LayoutReader(ui.assets).createNode(csbFileName);
  if (root) applyScale(ui, *root, isScale);
  return root;
}

CSLayout createCSAnimation(UiContext& ui, const std::string& csbFileName, bool isScale) {
  CSLayout layout = LayoutReader(ui.assets).load(csbFileName);
  // Both steps below dereference the root, so a failed load goes back to the caller unchanged.
  if (!layout.root) return layout;
  if (layout.timeline) layout.root->runAction(layout.timeline);
  applyScale(ui, *layout.root, isScale);
  return layout;
}

}  // namespace felt
