/*
 * Shows and removes the wait overlay on the running scene. The overlay is not remembered in a
 * variable: showLoadingTips and removeLoadingTips look it up by kName among the scene's children,
 * so the name set in create must stay the one they search for.
 */
#include "ui/loading_tips_view.h"

#include "engine/widgets/text.h"
#include "ui/mask_layer.h"
#include "ui/node_queries.h"
#include "ui/scene_helpers.h"
#include "ui/ui_context.h"

namespace felt {

namespace {

constexpr const char* kName = "CCLoadingTipsView";

void traceLoading(UiContext& ui, const char* state, const std::string& text) {
  if (!ui.trace.enabled()) return;
  Value fields = Value::table();
  fields.set("state", state);
  fields.set("text", text);
  ui.trace.emit("loading", fields);
}

}  // namespace

CCLoadingTipsView::Ptr CCLoadingTipsView::create(UiContext& ui, const std::string& tipsText) {
  auto view = std::make_shared<CCLoadingTipsView>(ui);
  initMaskLayer(ui, *view, ui.gt.MASK_LAYER_OPACITY);
  view->setName(kName);
  SkeletonAnimation::Ptr spinner = addSkeletonAnimation(
      ui, "ranimation/loading/loading.json", "ranimation/loading/loading.atlas", "loading", view.get());
  // One above the view's own kGlobalZOrder of 100001, so the animation draws over the dimming
  // layer.
  if (spinner) spinner->setGlobalZOrder(100002);
  if (Scene* scene = ui.runningScene()) scene->addChild(view, CommonZOrder::LOADING_TIPS);
  view->setGlobalZOrder(kGlobalZOrder);
  traceLoading(ui, "show", tipsText);
  return view;
}

void CCLoadingTipsView::setTipsText(const std::string& tipsText) {
  if (tipsText.empty()) return;
  if (auto* label = dynamic_cast<Text*>(seekNodeByName(this, "Label_tips"))) label->setString(tipsText);
}

void CCLoadingTipsView::remove() {
  // Traced first, because detaching may release the last owner and destroy the view along with
  // ui_.
  traceLoading(ui_, "remove", "");
  removeFromParent(true);
}

void showLoadingTips(UiContext& ui, const std::string& tipsText) {
  Scene* scene = ui.runningScene();
  if (scene && scene->getChildByName(kName)) return;
  CCLoadingTipsView::create(ui, tipsText);
}

void removeLoadingTips(UiContext& ui) {
  Scene* scene = ui.runningScene();
  if (!scene) return;
  // A node that carries the name but is of another type is detached in the branch below, without a
  // trace.
  if (auto* view = dynamic_cast<CCLoadingTipsView*>(scene->getChildByName(kName))) {
    view->remove();
  } else if (Node* other = scene->getChildByName(kName)) {
    other->removeFromParent(true);
  }
}

}  // namespace felt
