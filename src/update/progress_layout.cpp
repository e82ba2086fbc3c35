/*
 * Loads the progress layout, centres it on the screen and hands out its bar and label. Those are
 * plain pointers into the node tree, so use them only while the layout lives.
 */
#include "update/progress_layout.h"

#include "ui/layouts.h"
#include "ui/node_queries.h"

namespace felt {

ProgressLayout addProgressLayout(UiContext& ui, Scene& scene) {
  ProgressLayout progress;
  Node::Ptr layout = createCSNode(ui, ProgressLayout::kLayout);
  if (!layout) return progress;
  layout->setContentSize(ui.screenSize());
  layout->setAnchorPoint(Vec2(0.5f, 0.5f));
  layout->setPosition(ui.screenCenter());
  scene.addChild(layout);
  progress.bar = dynamic_cast<LoadingBar*>(seekNodeByName(layout.get(), "slider_update"));
  progress.label = dynamic_cast<Text*>(seekNodeByName(layout.get(), "Label_progress"));
  return progress;
}

}  // namespace felt
