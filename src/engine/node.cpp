/*
 * Implements a scene-graph node: a cached transform, inherited opacity and colour, children sorted
 * by local z-order, and actions, timers and touch listeners tied to its life. Entering hands the
 * director down the tree and registers waiting timers and actions; exiting takes them off again
 * but keeps their slots, so the node can come back, while cleanup() drops them. Parents own
 * children through shared pointers, whereas parent_, director_ and a listener's owner_ are plain
 * pointers that must be cleared when the link ends. Handlers may change the tree while it is being
 * walked, so lists are copied or checked again around calls to them.
 */
#include "engine/node.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/touch_listener.h"

namespace felt {

namespace {
// Reserved key for scheduleUpdate(); script keys are printable text.
const std::string kUpdateKey = "\x01update";

// Counts from 1. The atomic gives nodes created on different threads different ids.
std::uint64_t nextDrawId() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}
}  // namespace

Node::Ptr Node::create() {
  return std::make_shared<Node>();
}

Node::Node() : drawId_(nextDrawId()) {}

Node::~Node() {
  // A node normally leaves through exit(); these cover a running node whose
  // last owner let go of it mid-frame.
  if (director_) {
    // The scheduled closures hold a plain pointer to this node, so they must not outlive it.
    for (auto& slot : timers_) {
      if (slot.handle) director_->getScheduler().unscheduleScriptEntry(slot.handle);
    }
    if (inActionManager_) director_->getActionManager().remove(this);
  }
  // Listeners and children may have other owners and live on; their back pointers must not.
  for (auto& listener : touchListeners_) listener->owner_ = nullptr;
  for (auto& child : children_) child->parent_ = nullptr;
}

// --- geometry --------------------------------------------------------------

void Node::setPosition(Vec2 position) {
  position_ = position;
  markTransformDirty();
}

void Node::setAnchorPoint(Vec2 anchor) {
  anchorPoint_ = anchor;
  markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
  return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(Size size) {
  contentSize_ = size;
  markTransformDirty();
}

void Node::setScale(float scale) {
  setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
  scaleX_ = scaleX;
  scaleY_ = scaleY;
  markTransformDirty();
}

void Node::setScaleX(float scale) {
  setScale(scale, scaleY_);
}
void Node::setScaleY(float scale) {
  setScale(scaleX_, scale);
}

void Node::setRotation(float degrees) {
  rotation_ = degrees;
  markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
  if (transformDirty_) {
    float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    // An unrotated node gets exact 1 and 0, with no rounding from the trigonometry.
    float cosR = rotation_ == 0 ? 1.0f : std::cos(radians);
    float sinR = rotation_ == 0 ? 0.0f : std::sin(radians);
    Vec2 anchor = getAnchorPointInPoints();
    AffineTransform& t = transform_;
    // Clockwise rotation, then scale, about the anchor point.
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    // The offset puts the anchor on position_. With size 100 x 50, anchor (0.5, 0.5), scale 2, no
    // rotation and position (200, 100), the anchor is (50, 25) and the offset (100, 50), so the
    // anchor maps to 50 * 2 + 100 = 200 and 25 * 2 + 50 = 100.
    t.tx = position_.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position_.y - (t.b * anchor.x + t.d * anchor.y);
    transformDirty_ = false;
  }
  return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
  AffineTransform t = getNodeToParentTransform();
  // Each ancestor goes on the left, since its transform applies after those below it.
  for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
  return t;
}

Rect Node::getBoundingBox() const {
  return getNodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

bool Node::hitTest(Vec2 worldPoint) const {
  AffineTransform world = getNodeToWorldTransform();
  // A collapsed node covers no area.
  if (world.a * world.d - world.b * world.c == 0) return false;
  Vec2 local = world.inverse().apply(worldPoint);
  return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// --- appearance ------------------------------------------------------------

void Node::setNeedsRedraw() const {
  ++lookVersion_;
  // A change is passed on to lookOwner_ as well, so its own version moves too.
  if (lookOwner_) lookOwner_->setNeedsRedraw();
  if (director_) director_->requestRedraw();
}

void Node::orderChanged() const {
  if (director_) director_->noteOrderChange();
}

void Node::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  orderChanged();
}

void Node::setOpacity(std::uint8_t opacity) {
  opacity_ = opacity;
  setNeedsRedraw();
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  cascadeOpacity_ = enabled;
  setNeedsRedraw();
}

void Node::setColor(Color3B color) {
  color_ = color;
  setNeedsRedraw();
}

void Node::setCascadeColorEnabled(bool enabled) {
  cascadeColor_ = enabled;
  setNeedsRedraw();
}

void Node::setGlobalZOrder(float z) {
  if (z == globalZOrder_) return;
  globalZOrder_ = z;
  orderChanged();
}

// Only the direct parent's flag decides whether to inherit, but the parent's value may itself be
// inherited. The division truncates: 128 under a parent shown at 128 gives 16384 / 255 = 64.
std::uint8_t Node::getDisplayedOpacity() const {
  if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
  return static_cast<std::uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
}

Color3B Node::getDisplayedColor() const {
  if (!parent_ || !parent_->cascadeColor_) return color_;
  Color3B p = parent_->getDisplayedColor();
  return {static_cast<std::uint8_t>(color_.r * p.r / 255), static_cast<std::uint8_t>(color_.g * p.g / 255),
          static_cast<std::uint8_t>(color_.b * p.b / 255)};
}

// --- tree --------------------------------------------------------------------

bool Node::addChild(const Ptr& child) {
  // Keeps the z-order the child already has. A null child gets 0 here and is refused by the call.
  return addChild(child, child ? child->localZOrder_ : 0);
}

bool Node::addChild(const Ptr& child, std::int64_t localZOrder, const std::string& name) {
  // Checked before the name is set, so a refused child keeps its old name.
  if (!canAdopt(child)) return false;
  child->name_ = name;
  return addChild(child, localZOrder);
}

bool Node::canAdopt(const Ptr& child) const {
  if (!child || child->parent_) return false;
  // Adopting itself or an ancestor would close a loop, and the recursive walks over the tree would
  // not end.
  for (const Node* n = this; n; n = n->parent_) {
    if (n == child.get()) return false;
  }
  return true;
}

bool Node::addChild(const Ptr& child, std::int64_t localZOrder) {
  if (!canAdopt(child)) return false;
  child->localZOrder_ = localZOrder;
  // Linked and inserted before enter(), so the child's handlers already see it in the tree.
  child->parent_ = this;
  insertChild(child);
  if (running_) {
    child->enter(director_);
    // The child's enter handler may have removed it again. While this node's own transition is
    // still open, the child gets the event later, through this node's enterTransitionFinish().
    if (transitionFinished_ && child->parent_ == this) child->enterTransitionFinish();
  }
  return true;
}

void Node::insertChild(const Ptr& child) {
  orderChanged();
  // upper_bound places the child after siblings of equal order, so those draw in the order they
  // were added: a 0 put into 0, 0, 5 lands at index 2. The search needs children_ to be sorted.
  auto at = std::upper_bound(children_.begin(), children_.end(), child->localZOrder_,
                             [](std::int64_t z, const Ptr& c) { return z < c->localZOrder_; });
  children_.insert(at, child);
}

void Node::setLocalZOrder(std::int64_t z) {
  if (!parent_) {
    localZOrder_ = z;
    return;
  }
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const Ptr& c) { return c.get() == this; });
  if (it == siblings.end()) return;
  // Keeps the node alive while it is out of the list. The order changes only in that gap, so the
  // list stays sorted. Setting the same value again still moves the node behind its equals.
  Ptr self = *it;
  siblings.erase(it);
  localZOrder_ = z;
  parent_->insertChild(self);
}

void Node::removeChild(const Ptr& child, bool cleanup) {
  removeChild(child.get(), cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  auto it =
      std::find_if(children_.begin(), children_.end(), [child](const Ptr& c) { return c.get() == child; });
  if (it == children_.end()) return;
  detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
  // Off the tree first: handlers that run below see a parentless node and
  // cannot remove it twice.
  Ptr child = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  orderChanged();
  child->parent_ = nullptr;
  if (child->running_) {
    child->exitTransitionStart();
    child->exit();
  }
  // Without cleanup the child keeps its actions and timers, and they start again when it next
  // enters a tree.
  if (cleanup) child->cleanup();
}

void Node::removeAllChildren(bool cleanup) {
  // The list is emptied and every parent link cut before a handler runs, so a child that a handler
  // adds goes into the new list and stays.
  std::vector<Ptr> children = std::move(children_);
  children_.clear();
  if (!children.empty()) orderChanged();
  for (auto& child : children) child->parent_ = nullptr;
  for (auto& child : children) {
    if (child->running_) {
      child->exitTransitionStart();
      child->exit();
    }
    if (cleanup) child->cleanup();
  }
}

void Node::removeFromParent(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByName(const std::string& name) const {
  // Looks at direct children only; of several with the same name, the first in z-order wins.
  for (const auto& child : children_) {
    if (child->name_ == name) return child.get();
  }
  return nullptr;
}

Node* Node::getChildByTag(int tag) const {
  for (const auto& child : children_) {
    if (child->tag_ == tag) return child.get();
  }
  return nullptr;
}

void Node::collectDrawOrder(std::vector<Node*>& out) {
  out.clear();
  std::size_t lifted = 0;
  collectInto(out, lifted);
  if (lifted == 0) return;
  // Few nodes carry a global z-order (toasts, overlays). They are parked
  // behind the list, sorted there (tree position breaks ties, so the result
  // is stable), and merged around the block of order-0 nodes: no scratch
  // buffer and no sort over the whole scene.
  const std::size_t n = out.size();
  // Grown before the loop, so the parked nodes have room behind the original n entries. For global
  // orders 0, 5, -1, 0 the loop leaves the two 0s in front and parks 5, -1; sorting gives -1, 5,
  // and the merge ends with -1, 0, 0, 5.
  out.resize(n + lifted);
  std::size_t kept = 0;
  std::size_t parked = n;
  for (std::size_t i = 0; i < n; ++i) {
    Node* node = out[i];
    if (node->globalZOrder_ != 0) {
      node->drawIndex_ = i;
      out[parked++] = node;
    } else {
      // kept never passes i, so no entry is overwritten before it has been read.
      out[kept++] = node;
    }
  }
  auto tail = out.begin() + static_cast<std::ptrdiff_t>(n);
  std::sort(tail, out.end(), [](const Node* a, const Node* b) {
    if (a->globalZOrder_ != b->globalZOrder_) return a->globalZOrder_ < b->globalZOrder_;
    return a->drawIndex_ < b->drawIndex_;
  });
  auto below = static_cast<std::ptrdiff_t>(
      std::find_if(tail, out.end(), [](const Node* node) { return node->globalZOrder_ > 0; }) - tail);
  auto keptEnd = out.begin() + static_cast<std::ptrdiff_t>(kept);
  // The block shifts right over itself, so it is moved from its back end. The merged result fills
  // exactly n places, so the parked nodes behind it are not overwritten while they are copied.
  std::move_backward(out.begin(), keptEnd, keptEnd + below);
  std::copy(tail, tail + below, out.begin());
  std::copy(tail + below, out.end(), keptEnd + below);
  out.resize(n);
}

void Node::collectInto(std::vector<Node*>& out, std::size_t& lifted) {
  // A hidden node hides its whole subtree.
  if (!visible_) return;
  std::size_t i = 0;
  // Children below order 0 draw behind this node and the rest in front. The second loop goes on
  // from the same index, which relies on children_ being sorted.
  for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->collectInto(out, lifted);
  out.push_back(this);
  if (globalZOrder_ != 0) ++lifted;
  for (; i < children_.size(); ++i) children_[i]->collectInto(out, lifted);
}

// --- life --------------------------------------------------------------------

void Node::notify(const char* event) {
  if (!scriptHandler_) return;
  // A copy, so a handler that replaces or drops itself finishes its call.
  ScriptHandler handler = scriptHandler_;
  Director::runCallback([&] { handler(event); });
}

// Handlers may change the tree while an event travels through it; children
// are visited from a copy and skipped once they have left this node.
void Node::enter(Director* director) {
  if (running_ || !director) return;
  // Holds the node through the walk, since a handler may let go of its last other owner.
  Ptr keep = weak_from_this().lock();
  running_ = true;
  transitionFinished_ = false;
  director_ = director;
  std::vector<Ptr> children = children_;
  for (auto& child : children) {
    if (child->parent_ == this && running_) child->enter(director);
  }
  // A child's handler may have taken this node out of the tree; then its timers and actions must
  // not start.
  if (!running_) return;
  for (auto& slot : timers_) startTimer(slot);
  startActions();
  onEnter();
  notify("enter");
}

void Node::enterTransitionFinish() {
  if (!running_ || transitionFinished_) return;
  Ptr keep = weak_from_this().lock();
  // Set before the children are visited, so a child that a handler adds during the walk gets the
  // event from addChild.
  transitionFinished_ = true;
  std::vector<Ptr> children = children_;
  for (auto& child : children) {
    if (child->parent_ == this) child->enterTransitionFinish();
  }
  onEnterTransitionDidFinish();
  notify("enterTransitionFinish");
}

void Node::exitTransitionStart() {
  if (!running_) return;
  Ptr keep = weak_from_this().lock();
  std::vector<Ptr> children = children_;
  for (auto& child : children) {
    if (child->parent_ == this) child->exitTransitionStart();
  }
  onExitTransitionDidStart();
  notify("exitTransitionStart");
}

void Node::exit() {
  if (!running_) return;
  Ptr keep = weak_from_this().lock();
  // Cleared first, so a nested exit() returns at once and the timers or actions that handlers add
  // only wait in their slots.
  running_ = false;
  transitionFinished_ = false;
  stopTimers();
  // Only the registration goes; the slots stay in actions_ for startActions() to pick up.
  if (inActionManager_) {
    director_->getActionManager().remove(this);
    inActionManager_ = false;
  }
  std::vector<Ptr> children = children_;
  for (auto& child : children) {
    if (child->parent_ == this) child->exit();
  }
  onExit();
  notify("exit");
  // Kept through the hooks; a handler may even have re-entered the node.
  if (!running_) director_ = nullptr;
}

void Node::cleanup() {
  if (isDestroyed()) return;
  Ptr keep = weak_from_this().lock();
  // Works from the parent down, unlike enter() and exit(), where children come first. The children
  // stay attached.
  life_.end();
  stopAllActions();
  unscheduleAllCallbacks();
  // The listeners' handlers go too: a script closure in one often holds
  // the listener or the node, and nothing calls them any more.
  for (auto& listener : touchListeners_) {
    listener->owner_ = nullptr;
    listener->clearHandlers();
  }
  touchListeners_.clear();
  onCleanup();
  notify("cleanup");
  // Script handlers often hold the node they serve; dropping them here
  // breaks that cycle.
  scriptHandler_ = nullptr;
  std::vector<Ptr> children = children_;
  for (auto& child : children) child->cleanup();
}

// --- actions -----------------------------------------------------------------

std::shared_ptr<Action> Node::runAction(std::shared_ptr<Action> action) {
  if (!action) return nullptr;
  ActionSlot slot;
  slot.action = action;
  // An action started inside a frame gets a zero step in that same frame, so it is not charged for
  // time before it existed: started by a timer in frame 10, it first moves in frame 11. Outside a
  // frame the stamp is 0, which no frame has, as the director counts from 1.
  slot.startFrame = (director_ && director_->isInFrame()) ? director_->getTotalFrames() : 0;
  actions_.push_back(std::move(slot));
  action->startWithTarget(this);
  // A node outside the running tree is registered later, by startActions() on entering.
  if (running_ && !inActionManager_) {
    director_->getActionManager().add(this);
    inActionManager_ = true;
  }
  return action;
}

void Node::startActions() {
  if (actions_.empty() || inActionManager_) return;
  std::uint64_t frame = director_->isInFrame() ? director_->getTotalFrames() : 0;
  // Stamped afresh, because the time spent waiting outside the tree must not count either.
  for (auto& slot : actions_) slot.startFrame = frame;
  director_->getActionManager().add(this);
  inActionManager_ = true;
}

void Node::stepActions(float dt, std::uint64_t frame) {
  Ptr keep = weak_from_this().lock();
  steppingActions_ = true;
  // By index: actions run from here may add actions (appended) or stop some
  // (their slots are emptied and swept afterwards).
  for (std::size_t i = 0; i < actions_.size() && running_; ++i) {
    std::shared_ptr<Action> action = actions_[i].action;
    if (!action) continue;
    action->step(actions_[i].startFrame == frame ? 0.0f : dt);
    // The step may have stopped this action, which empties its slot; then stop() has already run
    // and must not run twice.
    if (i < actions_.size() && actions_[i].action == action && action->isDone()) {
      actions_[i].action.reset();
      action->stop();
    }
  }
  steppingActions_ = false;
  std::erase_if(actions_, [](const ActionSlot& s) { return !s.action; });
  // If exit() ran during a step, inActionManager_ is already false, so the director pointer it
  // cleared is not used.
  if (actions_.empty() && inActionManager_) {
    director_->getActionManager().remove(this);
    inActionManager_ = false;
  }
}

void Node::stopAction(const std::shared_ptr<Action>& action) {
  if (!action) return;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    if (actions_[i].action != action) continue;
    // During a pass the slot is only emptied, since erasing it would shift the indexes
    // stepActions() is using. Either way it is gone before stop() runs.
    if (steppingActions_) {
      actions_[i].action.reset();
    } else {
      actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    action->stop();
    return;
  }
}

void Node::stopActionByTag(int tag) {
  stopAction(getActionByTag(tag));
}

void Node::stopAllActions() {
  // The actions are moved out before the first stop(), so one that a stop() starts is kept and not
  // stopped with the rest.
  std::vector<ActionSlot> stopped;
  if (steppingActions_) {
    for (auto& slot : actions_) stopped.push_back({std::move(slot.action), 0});
  } else {
    stopped = std::move(actions_);
    actions_.clear();
  }
  for (auto& slot : stopped) {
    if (slot.action) slot.action->stop();
  }
}

std::shared_ptr<Action> Node::getActionByTag(int tag) const {
  for (const auto& slot : actions_) {
    if (slot.action && slot.action->getTag() == tag) return slot.action;
  }
  return nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
  // Slots emptied during a pass are still in the list and are not counted.
  return static_cast<std::size_t>(std::count_if(actions_.begin(), actions_.end(),
                                                [](const ActionSlot& s) { return s.action != nullptr; }));
}

// --- node-bound timers -------------------------------------------------------

void Node::schedule(Scheduler::Callback callback, float interval, const std::string& key) {
  if (callback)
    addTimer({key, std::make_shared<Scheduler::Callback>(std::move(callback)), interval, false, 0});
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key) {
  if (callback) addTimer({key, std::make_shared<Scheduler::Callback>(std::move(callback)), delay, true, 0});
}

void Node::scheduleUpdate() {
  if (isScheduled(kUpdateKey)) return;
  addTimer(
      {kUpdateKey, std::make_shared<Scheduler::Callback>([this](float dt) { update(dt); }), 0, false, 0});
}

void Node::unscheduleUpdate() {
  unschedule(kUpdateKey);
}

void Node::update(float) {}

void Node::addTimer(TimerSlot slot) {
  // One slot per key: a second timer under the same key replaces the first.
  unschedule(slot.key);
  timers_.push_back(std::move(slot));
  if (running_) startTimer(timers_.back());
}

void Node::startTimer(TimerSlot& slot) {
  Scheduler& scheduler = director_->getScheduler();
  // The slot is found by key at each firing, because timers_ may move its slots in memory or lose
  // this one. Needs director_ set, so it is called only for a running node.
  auto fire = [this, key = slot.key](float dt) {
    Ptr keep = weak_from_this().lock();
    auto it = std::find_if(timers_.begin(), timers_.end(), [&](const TimerSlot& t) { return t.key == key; });
    if (it == timers_.end()) return;
    // The shared copy keeps the function alive if it unschedules its own timer.
    std::shared_ptr<Scheduler::Callback> callback = it->callback;
    // Erased before the call, so a callback that schedules itself again under the same key keeps
    // its new slot.
    if (it->once) timers_.erase(it);
    (*callback)(dt);
  };
  slot.handle = slot.once ? scheduler.scheduleOnce(std::move(fire), slot.interval)
                          : scheduler.scheduleScriptFunc(std::move(fire), slot.interval, false);
}

void Node::stopTimers() {
  for (auto& slot : timers_) {
    if (slot.handle) director_->getScheduler().unscheduleScriptEntry(slot.handle);
    // Zero marks a slot as not registered. The slot itself stays, and on the next enter() it is
    // scheduled again with its full interval.
    slot.handle = 0;
  }
}

void Node::unschedule(const std::string& key) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [&](const TimerSlot& t) { return t.key == key; });
  if (it == timers_.end()) return;
  if (it->handle && director_) director_->getScheduler().unscheduleScriptEntry(it->handle);
  timers_.erase(it);
}

bool Node::isScheduled(const std::string& key) const {
  return std::any_of(timers_.begin(), timers_.end(), [&](const TimerSlot& t) { return t.key == key; });
}

void Node::unscheduleAllCallbacks() {
  if (director_) stopTimers();
  timers_.clear();
}

// --- touch -------------------------------------------------------------------

void Node::addTouchListener(std::shared_ptr<TouchListener> listener) {
  if (!listener || listener->owner_ == this) return;
  // A listener has one owner at a time, so it leaves the old node before joining this one. Adding
  // it to the same node again changes nothing, not even its place.
  if (listener->owner_) listener->owner_->removeTouchListener(listener);
  listener->owner_ = this;
  touchListeners_.push_back(std::move(listener));
  orderChanged();
}

void Node::removeTouchListener(const std::shared_ptr<TouchListener>& listener) {
  auto it = std::find(touchListeners_.begin(), touchListeners_.end(), listener);
  if (it == touchListeners_.end()) return;
  (*it)->owner_ = nullptr;
  touchListeners_.erase(it);
  orderChanged();
}

}  // namespace felt
