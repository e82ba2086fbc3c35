#pragma once

#include <functional>
#include <memory>

#include "base/value.h"
#include "engine/node.h"
#include "ui/pmd_queue.h"

namespace felt {

class Identity;
class UiContext;

// Scrolls broadcast texts across a marquee bar, one at a time in queue
// order, each pass taking 20 seconds whatever the text's length. `rootNode`
// holds the bar "Panel_pmd" (its width is the scrolling width) and the text
// "Text_pmd". The marquee must be in the scene graph: a 1-second timer, alive
// while it runs, starts the passes; its parent is shown at every pass.
class PMDMsg : public Node {
 public:
  using Ptr = std::shared_ptr<PMDMsg>;
  static constexpr float kPassSeconds = 20;
  static constexpr float kWaitingDelay = 2;

  static Ptr create(Node::Ptr rootNode);
  explicit PMDMsg(Node::Ptr rootNode) : rootNode_(std::move(rootNode)) {}

  // A non-text message is ignored; see PmdQueue for the counts.
  bool pushMsg(const Value& msgText, const Value& times);
  // Lets the next pass start; `callback` (replacing an earlier one) is told
  // at the end of every pass.
  void showMsg(std::function<void()> callback = {});
  // The timer's tick.
  void update(float dt) override;

  const PmdQueue& queue() const { return msgTextCache_; }
  const Node::Ptr& rootNode() const { return rootNode_; }
  bool showNextMsg() const { return showNextMsg_; }
  bool isFirst() const { return isFirst_; }
  bool isDone() const { return isDone_; }

 protected:
  void onEnter() override;
  void onExit() override;
  // The pass callback may hold the marquee: dropped with its clean-up.
  void onCleanup() override { callback_ = {}; }

 private:
  void endPass(float restX);

  Node::Ptr rootNode_;
  PmdQueue msgTextCache_;
  bool showNextMsg_ = false;
  bool isFirst_ = true;
  bool isDone_ = false;
  std::function<void()> callback_;
};

// Sets gt's pmdMsg to the welcome line of the installed edition and logs it.
void setDefaultPmdMsg(UiContext& ui, Identity& identity);

}  // namespace felt
