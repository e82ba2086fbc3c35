/*
 * Shows short messages over the running scene. A toast is a root node named Message holding a
 * background and a text named labContent; a later call uses these names to find a toast and
 * compare its text, so the lookup and the building code must agree on them. A counter in the
 * context places newer toasts above older ones, and an action sequence on the root ends each toast
 * without further calls.
 */
#include "ui/toast.h"

#include "engine/action_composite.h"
#include "engine/action_ease.h"
#include "engine/action_fade.h"
#include "engine/action_instant.h"
#include "engine/widgets/scale9_sprite.h"
#include "engine/widgets/text.h"
#include "ui/toast_metrics.h"
#include "ui/ui_context.h"

namespace felt {

namespace {

struct ToastLook {
  const char* image;
  Rect capInsets;
};

ToastLook lookFor(const Scene& scene) {
  const std::string& name = scene.getClassName();
  if (name == "CCMainScene" || name == "CCLoginScene")
    return {"login/common_img_ts1.png", Rect(22, 22, 24, 24)};
  return {"login/common_img_ts2.png", Rect(26, 19, 28, 22)};
}

// A toast that is fading out is still a child of the scene, so its text still counts as showing.
bool alreadyShowing(const Scene& scene, const std::string& content) {
  Node* current = scene.getChildByName("Message");
  if (!current) return false;
  auto* text = dynamic_cast<Text*>(current->getChildByName("labContent"));
  return text && text->getString() == content;
}

}  // namespace

void Messageage(UiContext& ui, const std::string& content, float time) {
  Scene* scene = ui.runningScene();
  if (content.empty() || !scene || alreadyShowing(*scene, content)) return;

  Node::Ptr root = Node::create();
  root->setName("Message");
  root->setPosition(ui.screenCenter());

  const ToastLook look = lookFor(*scene);
  Scale9Sprite::Ptr background = Scale9Sprite::create(ui.assets, look.image, look.capInsets);
  if (background) {
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    // From 10000 the background takes 10000 and the text 10001, so the next toast starts at 10002.
    background->setGlobalZOrder(ui.toastZOrder++);
    root->addChild(background);
  } else {
    ++ui.toastZOrder;  // keep the text's order as if the image were there
  }

  Text::Ptr text = Text::create(ui.assets, content, "", 26);
  text->setName("labContent");
  text->setTextColor(Color4B(255, 255, 255, 255));
  text->setGlobalZOrder(ui.toastZOrder++);
  root->addChild(text, 100);

  const ToastMetrics metrics = toastMetrics(content, ui.gt.screen_portrait, ui.gt.winSize);
  if (metrics.textBox) {
    text->setTextAreaSize(*metrics.textBox);
    text->setTextHorizontalAlignment(TextHAlignment::CENTER);
    text->setTextVerticalAlignment(TextVAlignment::CENTER);
    text->setString(content);
  }
  if (background) background->setContentSize(metrics.background);

  scene->addChild(root);
  // The fade acts on the root alone; cascading carries its opacity to the background and the text.
  root->setCascadeOpacityEnabled(true);
  root->runAction(Sequence::create(DelayTime::create(time), EaseOut::create(FadeOut::create(0.5f), 0.2f),
                                   RemoveSelf::create(true)));
  ui.traceText("toast", content);
}

void delayMessageText(UiContext& ui, float time, const std::string& content) {
  // Only the address is captured, so the context must outlive the timer. The scene is looked up
  // when the timer fires, not now.
  UiContext* context = &ui;
  ui.scheduler().scheduleOnce([context, content](float) { Messageage(*context, content); }, time);
}

}  // namespace felt
