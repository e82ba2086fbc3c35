/*
 * Drives the marquee from a timer. A tick starts a pass when showNextMsg_ is set and the queue has
 * a text; the pass is an action sequence on the text node that ends in endPass, which updates the
 * queue and sets showNextMsg_ for the next tick.
 */
#include "ui/pmd_msg.h"

#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "engine/action_move.h"
#include "engine/widgets/text.h"
#include "native/identity.h"
#include "ui/node_queries.h"
#include "ui/ui_context.h"

namespace felt {

namespace {

constexpr const char* kTimerKey = "PMDMsg.update";

}  // namespace

PMDMsg::Ptr PMDMsg::create(Node::Ptr rootNode) {
  return std::make_shared<PMDMsg>(std::move(rootNode));
}

bool PMDMsg::pushMsg(const Value& msgText, const Value& times) {
  return msgTextCache_.push(msgText, times);
}

void PMDMsg::showMsg(std::function<void()> callback) {
  showNextMsg_ = true;
  callback_ = std::move(callback);
}

void PMDMsg::onEnter() {
  // Entering the scene is enough to start the passes; showMsg is not needed first.
  showNextMsg_ = true;
  if (!isScheduled(kTimerKey)) {
    schedule([this](float dt) { update(dt); }, 1, kTimerKey);
  }
}

void PMDMsg::onExit() {
  unschedule(kTimerKey);
}

void PMDMsg::update(float) {
  if (!showNextMsg_ || msgTextCache_.empty()) return;
  showNextMsg_ = false;
  // After the first pass, isDone_ is false just while a text is travelling. A request made by
  // showMsg in that time is dropped here, and endPass raises it again.
  if (!isDone_ && !isFirst_) return;

  auto* text = dynamic_cast<Text*>(seekNodeByName(rootNode_.get(), "Text_pmd"));
  Node* panel = seekNodeByName(rootNode_.get(), "Panel_pmd");
  if (!text || !panel) return;
  text->setString(msgTextCache_.head().text);
  text->setVisible(true);

  const float W = panel->getContentSize().width;
  const float T = text->getContentSize().width;
  const float y = text->getPositionY();
  // For a text anchored at its centre, this is fully off the right edge. With W 400 and T 100 it
  // travels from 450 to -50, 500 units in 20 seconds.
  const float restX = W + T / 2;
  text->setPosition(restX, y);
  text->stopAllActions();
  isDone_ = false;

  // The pause applies from the second pass on, and then when more than one text is queued.
  const float delay = !isFirst_ && msgTextCache_.size() > 1 ? kWaitingDelay : 0;
  // The sequence belongs to the text node, which can outlive the marquee, so the callbacks check
  // life before they touch any member.
  LifeWatch life = lifeWatch();
  text->runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, life] {
                                     if (!life.destroyed() && getParent()) getParent()->setVisible(true);
                                   }),
                                   MoveTo::create(kPassSeconds, Vec2(-T / 2, y)),
                                   CallFunc::create([this, life, restX] {
                                     if (!life.destroyed()) endPass(restX);
                                   })));
}

void PMDMsg::endPass(float restX) {
  // The callback may release the marquee, and isFirst_ and isDone_ are still written after it.
  Node::Ptr keep = shared_from_this();
  showNextMsg_ = true;
  auto* text = seekNodeByName(rootNode_.get(), "Text_pmd");
  if (text) text->setVisible(false);
  msgTextCache_.finishHeadPass();
  // A copy: the callback may remove the marquee, which drops it.
  if (const std::function<void()> callback = callback_) callback();
  if (text) text->setPositionX(restX);
  isFirst_ = false;
  isDone_ = true;
}

void setDefaultPmdMsg(UiContext& ui, Identity& identity) {
  // U+FF01 is the fullwidth exclamation mark.
  ui.gt.pmdMsg = "Welcome to " + identity.getAppName() + " Game\uFF01";
  ui.log.line(ui.gt.pmdMsg);
}

}  // namespace felt
