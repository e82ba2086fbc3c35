/*
 * Runs each touch as a claim followed by updates: a began builds an ordered candidate list and
 * asks down it, the listeners that accept become claimers_, and the later phases go to those
 * alone. Moves, ends and cancels that arrive while down_ is false are dropped. Handlers may remove
 * listeners, hide nodes or start another touch, so a listener is checked again just before its
 * handler is called, and handlers run from copies.
 */
#include "engine/touch_dispatcher.h"

#include <algorithm>

#include "engine/node.h"

namespace felt {

void TouchDispatcher::addListenerWithSceneGraphPriority(const TouchListener::Ptr& listener, Node* node) {
  if (node) node->addTouchListener(listener);
}

// Refuses a null listener, one bound to a node and one already registered here, so a listener is
// reachable by one route only. upper_bound keeps fixed_ sorted and puts equal priorities in order
// of registration: adding 3 to -5, 3, 7 gives -5, 3, 3, 7 with the new one third.
bool TouchDispatcher::addListenerWithFixedPriority(const TouchListener::Ptr& listener, int priority) {
  if (!listener || priority == 0 || listener->getOwner()) return false;
  auto same = [&](const Fixed& f) { return f.listener == listener; };
  if (std::any_of(fixed_.begin(), fixed_.end(), same)) return false;
  auto at = std::upper_bound(fixed_.begin(), fixed_.end(), priority,
                             [](int p, const Fixed& f) { return p < f.priority; });
  fixed_.insert(at, {listener, priority});
  return true;
}

void TouchDispatcher::removeListener(const TouchListener::Ptr& listener) {
  if (!listener) return;
  // A bound listener is held by its node, not by fixed_, so the node has to drop it.
  if (Node* owner = listener->getOwner()) {
    owner->removeTouchListener(listener);
    return;
  }
  std::erase_if(fixed_, [&](const Fixed& f) { return f.listener == listener; });
}

void TouchDispatcher::gatherCandidates() {
  candidates_.clear();
  // The same iterator serves both loops: it stops at the first priority above 0 and goes on from
  // there once the node-bound listeners are in.
  auto it = fixed_.begin();
  for (; it != fixed_.end() && it->priority < 0; ++it) candidates_.push_back(it->listener);
  Node* root = root_ ? root_() : nullptr;
  if (root && root->isRunning()) {
    const std::uint64_t revision = revision_ ? revision_() : 0;
    // The root is compared as well as the revision, since another tree could carry the same
    // number. Without a revision source nothing tells whether the order still holds, so the tree
    // is walked again.
    if (!revision_ || root != orderRoot_ || revision != orderRevision_) {
      root->collectDrawOrder(order_);
      sceneListeners_.clear();
      for (auto node = order_.rbegin(); node != order_.rend(); ++node) {
        for (const auto& listener : (*node)->getTouchListeners()) sceneListeners_.push_back(listener);
      }
      orderRoot_ = root;
      orderRevision_ = revision;
    }
    candidates_.insert(candidates_.end(), sceneListeners_.begin(), sceneListeners_.end());
  }
  for (; it != fixed_.end(); ++it) candidates_.push_back(it->listener);
}

bool TouchDispatcher::attached(const TouchListener& listener) const {
  if (listener.getOwner()) return true;
  return std::any_of(fixed_.begin(), fixed_.end(),
                     [&](const Fixed& f) { return f.listener.get() == &listener; });
}

// Asked right before each began, because the candidate list may be out of date by then. A fixed
// listener only has to be still registered; a bound one needs each node up to the top visible and
// that top to be the current root, which fails too if a handler switched scenes.
bool TouchDispatcher::stillEligible(const TouchListener& listener) const {
  if (!listener.isEnabled() || !listener.onTouchBegan) return false;
  const Node* owner = listener.getOwner();
  if (!owner) return attached(listener);
  // An earlier listener's handler may have hidden or removed this one's node.
  if (!owner->isRunning()) return false;
  const Node* top = owner;
  for (const Node* n = owner; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
    top = n;
  }
  return top == (root_ ? root_() : nullptr);
}

void TouchDispatcher::touchBegan(float x, float y) {
  // Must run before touch_ is overwritten. The old claimers hear the cancel at the last known
  // position, with a delta of zero.
  if (down_) touchCancelled(touch_.getLocation().x, touch_.getLocation().y);
  touch_ = Touch(++nextTouchId_, Vec2(x, y));
  down_ = true;
  claimers_.clear();
  gatherCandidates();
  // Handlers may start another dispatch (a test, a nested window event);
  // work from a private list and hand the buffer back afterwards.
  std::vector<TouchListener::Ptr> candidates;
  candidates.swap(candidates_);
  for (const auto& listener : candidates) {
    if (!stillEligible(*listener)) continue;
    // Handlers are called through copies: one may replace itself, or remove
    // its node, whose cleanup drops the listener's handlers.
    auto began = listener->onTouchBegan;
    if (!began(touch_)) continue;
    claimers_.push_back(listener);
    // Swallowing counts only after a claim; a listener that declined never gets here.
    if (listener->isSwallowTouches()) break;
  }
  // clear() drops the listener references but keeps the storage. The larger buffer is kept, as a
  // nested dispatch may have grown its own.
  candidates.clear();
  if (candidates_.capacity() < candidates.capacity()) candidates_.swap(candidates);
}

void TouchDispatcher::touchMoved(float x, float y) {
  if (!down_) return;
  touch_.moveTo(Vec2(x, y));
  // By index and without a copy: moves are frequent. A handler that ends
  // this touch or starts another stops the round.
  const int id = touch_.getId();
  for (std::size_t i = 0; i < claimers_.size() && down_ && touch_.getId() == id; ++i) {
    TouchListener::Ptr listener = claimers_[i];
    // Only removal silences a claimer; disabling it or hiding its node in mid-touch does not.
    if (!attached(*listener) || !listener->onTouchMoved) continue;
    auto moved = listener->onTouchMoved;
    moved(touch_);
  }
}

void TouchDispatcher::touchEnded(float x, float y) {
  if (!down_) return;
  touch_.moveTo(Vec2(x, y));
  finish([](TouchListener& listener, const Touch& touch) {
    if (!listener.onTouchEnded) return;
    auto ended = listener.onTouchEnded;
    ended(touch);
  });
}

void TouchDispatcher::touchCancelled(float x, float y) {
  if (!down_) return;
  touch_.moveTo(Vec2(x, y));
  finish([](TouchListener& listener, const Touch& touch) {
    if (!listener.onTouchCancelled) return;
    auto cancelled = listener.onTouchCancelled;
    cancelled(touch);
  });
}

// The touch is over before any handler runs: down_ is cleared and the claimers and the touch are
// taken into locals. A handler can therefore begin a new touch without cancelling this one again
// or changing what the remaining claimers receive.
void TouchDispatcher::finish(void (*phase)(TouchListener&, const Touch&)) {
  down_ = false;
  std::vector<TouchListener::Ptr> claimers = std::move(claimers_);
  claimers_.clear();
  Touch touch = touch_;
  for (const auto& listener : claimers) {
    if (attached(*listener)) phase(*listener, touch);
  }
}

}  // namespace felt
