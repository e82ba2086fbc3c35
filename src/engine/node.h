#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/liveness.h"
#include "base/value.h"
#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/scheduler.h"

namespace felt {

class Action;
class Director;
class TouchListener;

// A scene-graph node. Nodes are owned by shared_ptr: a parent owns its
// children and keeps a raw back pointer in each. A node runs (gets its timers,
// actions and touches) only while it is part of the director's running scene.
class Node : public std::enable_shared_from_this<Node> {
 public:
  using Ptr = std::shared_ptr<Node>;
  using ScriptHandler = std::function<void(const std::string& event)>;

  static Ptr create();
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- identity -----------------------------------------------------------
  const std::string& getName() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // A slot for scripts to keep their own data on a node.
  const Value& getUserData() const { return userData_; }
  void setUserData(Value value) { userData_ = std::move(value); }

  // --- geometry -----------------------------------------------------------
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPosition(Vec2 position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  // (0,0) lower-left .. (1,1) upper-right of the content; the point placed at
  // the position and the centre of scaling and rotation.
  Vec2 getAnchorPoint() const { return anchorPoint_; }
  void setAnchorPoint(Vec2 anchor);
  Vec2 getAnchorPointInPoints() const;
  Size getContentSize() const { return contentSize_; }
  virtual void setContentSize(Size size);
  // Negative scales flip the node.
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  void setScale(float scale);
  void setScale(float scaleX, float scaleY);
  void setScaleX(float scale);
  void setScaleY(float scale);
  // Degrees, clockwise.
  float getRotation() const { return rotation_; }
  void setRotation(float degrees);

  // Parent space <- node space.
  const AffineTransform& getNodeToParentTransform() const;
  // World (scene) space <- node space.
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
  Vec2 convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
  // The content rectangle in the parent's space.
  Rect getBoundingBox() const;
  // True when the world point falls inside the content rectangle.
  bool hitTest(Vec2 worldPoint) const;

  // --- appearance ---------------------------------------------------------
  bool isVisible() const { return visible_; }
  void setVisible(bool visible);
  std::uint8_t getOpacity() const { return opacity_; }
  virtual void setOpacity(std::uint8_t opacity);
  // Own opacity times the displayed opacity of a cascading parent.
  std::uint8_t getDisplayedOpacity() const;
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeOpacityEnabled(bool enabled);
  Color3B getColor() const { return color_; }
  virtual void setColor(Color3B color);
  Color3B getDisplayedColor() const;
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  void setCascadeColorEnabled(bool enabled);

  // Tells the director of the running scene that what this node shows
  // changed, so the next frame is drawn (setters here call it; widgets call
  // it for their own state). Nothing happens while the node is not running.
  void setNeedsRedraw() const;
  // What the renderer compares between frames to find what changed: an id
  // no other node ever has, and a count every change of look moves (running
  // or not, so a node changed before it is added is seen as changed).
  std::uint64_t getDrawId() const { return drawId_; }
  std::uint64_t getLookVersion() const { return lookVersion_; }
  // For a node that another one keeps outside the tree and draws as part of
  // itself (a widget's label): its changes are the owner's. The owner clears
  // this before it dies.
  void setLookOwner(Node* owner) { lookOwner_ = owner; }

  // --- tree ---------------------------------------------------------------
  Node* getParent() const { return parent_; }
  // Children in draw order: by local z-order, equal orders in insertion order.
  const std::vector<Ptr>& getChildren() const { return children_; }
  std::size_t getChildrenCount() const { return children_.size(); }
  // A child that already has a parent, a null child or the node itself (or
  // one of its ancestors) is refused and false is returned.
  bool addChild(const Ptr& child);
  // Local orders are 64-bit: scripts use orders beyond 32 bits (the keypad
  // sits at 99999999999) and must not wrap below everything else.
  bool addChild(const Ptr& child, std::int64_t localZOrder);
  bool addChild(const Ptr& child, std::int64_t localZOrder, const std::string& name);
  void removeChild(const Ptr& child, bool cleanup = true);
  void removeChild(Node* child, bool cleanup = true);
  void removeAllChildren(bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  // Direct children only; the first one in draw order wins.
  Node* getChildByName(const std::string& name) const;
  Node* getChildByTag(int tag) const;

  std::int64_t getLocalZOrder() const { return localZOrder_; }
  // Re-places the node among its siblings, after the ones of equal order.
  void setLocalZOrder(std::int64_t z);
  // Draw order across the whole scene; nodes of equal global order keep the
  // tree's order. 0 for everything not lifted explicitly.
  float getGlobalZOrder() const { return globalZOrder_; }
  void setGlobalZOrder(float z);

  // --- life ---------------------------------------------------------------
  bool isRunning() const { return running_; }
  // True once the node was cleaned up (removed with cleanup, or its scene
  // was replaced). A destroyed node runs nothing any more.
  bool isDestroyed() const { return !life_.alive(); }
  LifeWatch lifeWatch() const { return life_.watch(); }
  // One handler per node; receives "enter", "exit", "enterTransitionFinish",
  // "exitTransitionStart" and "cleanup".
  void registerScriptHandler(ScriptHandler handler) { scriptHandler_ = std::move(handler); }
  void unregisterScriptHandler() { scriptHandler_ = nullptr; }
  // The director of the running scene this node is in; null when not running.
  Director* getDirector() const { return director_; }

  // --- actions ------------------------------------------------------------
  // Actions of a node that is not running wait until it runs.
  std::shared_ptr<Action> runAction(std::shared_ptr<Action> action);
  void stopAction(const std::shared_ptr<Action>& action);
  void stopActionByTag(int tag);
  void stopAllActions();
  std::shared_ptr<Action> getActionByTag(int tag) const;
  std::size_t getNumberOfRunningActions() const;

  // --- node-bound timers --------------------------------------------------
  // Keyed by `key` (scheduling a key again replaces it). They run while the
  // node runs and end with its cleanup.
  void schedule(Scheduler::Callback callback, float interval, const std::string& key);
  void scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  // Calls update(dt) every frame.
  void scheduleUpdate();
  void unscheduleUpdate();
  void unscheduleAllCallbacks();
  virtual void update(float dt);

  // --- touch --------------------------------------------------------------
  // Listeners bound to this node at scene-graph priority. They stay with the
  // node and go with its cleanup.
  void addTouchListener(std::shared_ptr<TouchListener> listener);
  void removeTouchListener(const std::shared_ptr<TouchListener>& listener);
  const std::vector<std::shared_ptr<TouchListener>>& getTouchListeners() const { return touchListeners_; }

  // Fills `out` with the visible nodes of this subtree in draw order (per
  // node: children below zero, the node, the other children; then a stable
  // sort by global z-order). `out` is cleared first and reused by callers.
  void collectDrawOrder(std::vector<Node*>& out);

  // Life-cycle steps driven by the parent and the director.
  void enter(Director* director);
  void enterTransitionFinish();
  void exitTransitionStart();
  void exit();
  void cleanup();

 protected:
  // Hooks for subclasses; they run just before the script handler is told.
  virtual void onEnter() {}
  virtual void onEnterTransitionDidFinish() {}
  virtual void onExitTransitionDidStart() {}
  virtual void onExit() {}
  virtual void onCleanup() {}

 private:
  friend class ActionManager;

  struct ActionSlot {
    std::shared_ptr<Action> action;
    std::uint64_t startFrame = 0;
  };
  struct TimerSlot {
    std::string key;
    // Shared, so a firing timer keeps its callback even if it unschedules itself.
    std::shared_ptr<Scheduler::Callback> callback;
    float interval = 0;
    bool once = false;
    Scheduler::Handle handle = 0;
  };

  void notify(const char* event);
  void markTransformDirty() {
    transformDirty_ = true;
    setNeedsRedraw();
  }
  // The draw order of the running scene changed.
  void orderChanged() const;
  bool canAdopt(const Ptr& child) const;
  void insertChild(const Ptr& child);
  void detachChild(std::size_t index, bool cleanup);
  void addTimer(TimerSlot slot);
  void startTimer(TimerSlot& slot);
  void stopTimers();
  void startActions();
  void stepActions(float dt, std::uint64_t frame);
  void collectInto(std::vector<Node*>& out, std::size_t& lifted);

  std::string name_;
  int tag_ = -1;
  Value userData_;

  Vec2 position_;
  Vec2 anchorPoint_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  mutable AffineTransform transform_;
  mutable bool transformDirty_ = true;
  std::uint64_t drawId_;
  mutable std::uint64_t lookVersion_ = 0;
  Node* lookOwner_ = nullptr;

  bool visible_ = true;
  std::uint8_t opacity_ = 255;
  bool cascadeOpacity_ = false;
  Color3B color_;
  bool cascadeColor_ = false;

  Node* parent_ = nullptr;
  std::vector<Ptr> children_;
  std::int64_t localZOrder_ = 0;
  float globalZOrder_ = 0;
  std::size_t drawIndex_ = 0;  // scratch for collectDrawOrder

  bool running_ = false;
  bool transitionFinished_ = false;
  Director* director_ = nullptr;
  LifeToken life_;
  ScriptHandler scriptHandler_;

  std::vector<ActionSlot> actions_;
  bool steppingActions_ = false;
  bool inActionManager_ = false;
  std::vector<TimerSlot> timers_;
  std::vector<std::shared_ptr<TouchListener>> touchListeners_;
};

}  // namespace felt
