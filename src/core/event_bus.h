#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "base/line_sink.h"
#include "base/liveness.h"
#include "base/trace.h"
#include "base/value.h"
#include "core/value_arg.h"

namespace felt {

// Who listens: the target's identity and the method's identity. A script
// subscriber supplies its table and function pointers; C++ code uses
// methodId<&Type::method>().
struct ListenerKey {
  const void* target = nullptr;
  const void* method = nullptr;
  friend bool operator==(const ListenerKey&, const ListenerKey&) = default;
};

// One distinct address per method; mutable so no linker folds two of them.
template <auto Method>
const void* methodId() {
  static char tag;
  return &tag;
}

using EventCallback = std::function<void(const Value& eventName, std::span<const Value> args)>;

struct ListenerEntry {
  ListenerKey key;
  // Watches a scene-graph target; a default watch is a plain object that never dies.
  LifeWatch life;
  EventCallback call;
};

// An entry that calls `Method` on `target` with the event name and arguments.
template <auto Method, class Target>
ListenerEntry memberListener(Target& target, LifeWatch life = {}) {
  Target* self = &target;
  return {{self, methodId<Method>()},
          std::move(life),
          [self](const Value& name, std::span<const Value> args) { (self->*Method)(name, args); }};
}

// The in-process publish/subscribe channel. A dispatch calls subscribers at
// once, newest first, over the entries present when it began. Entries removed
// while a dispatch runs are only marked and are swept when the last dispatch
// over their list ends, so positions never shift under a running visit.
class EventBus {
  struct Topic;

 public:
  // An event name resolved once: dispatching by it skips finding the name.
  // A key stays valid for the bus's whole life; a default key names nothing.
  class Key {
   public:
    Key() = default;
    explicit operator bool() const { return topic_ != nullptr; }

   private:
    friend class EventBus;
    explicit Key(Topic* topic) : topic_(topic) {}
    Topic* topic_ = nullptr;
  };

  explicit EventBus(LineSink& log) : log_(log) {}
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  void attachTrace(Trace* trace) { trace_ = trace; }

  // The key of `eventType`; a default key for a name that is not truthy.
  Key key(const Value& eventType);

  void registerEventListener(const Value& eventType, ListenerEntry entry);
  void dispatchEvent(const Value& eventType, std::span<const Value> args);
  // Subscribers hear the name as the key holds it (1.0 is held as 1).
  void dispatchEvent(Key key, std::span<const Value> args) {
    if (key.topic_) dispatchTopic(*key.topic_->list, key.topic_->name, args);
  }
  template <ValueArg... Args>
  void dispatchEvent(const Value& eventType, const Args&... args) {
    const std::array<Value, sizeof...(Args)> values{Value(args)...};
    dispatchEvent(eventType, std::span<const Value>(values));
  }
  void removeTargetEventListenerByType(const void* target, const Value& eventType);
  void removeTargetAllEventListener(const void* target);
  void removeAllEventListener();
  // Ends the innermost running dispatch after the listener being called:
  // a listener that failed skips the ones not yet visited.
  void endDispatch() { endRequested_ = true; }

  // Live entries for `eventType`; for the shell's own diagnostics.
  std::size_t listenerCount(const Value& eventType) const;
  // Every name ever subscribed to, with its live entries oldest first.
  void forEachListener(
      const std::function<void(const Value& eventType, const ListenerKey& key)>& visit) const;

 private:
  struct Slot {
    ListenerEntry entry;
    bool removed = false;
  };
  struct List {
    std::vector<std::unique_ptr<Slot>> slots;
    std::size_t removedCount = 0;
    // The only entry while there is exactly one and it is not removed:
    // what a dispatch checks first, since most events have one subscriber.
    Slot* lone = nullptr;
    bool visiting = false;  // set by the outermost dispatch over the list
    bool retired = false;
  };
  // A name and its current list; it never moves, so keys can point at it.
  struct Topic {
    Value name;
    std::unique_ptr<List> list;
  };

  class Visit;

  bool tracing() const { return trace_ && trace_->enabled(); }
  // A lone entry with no dispatch over its list under way is called straight
  // from here; everything else goes the general way. The mark is set and
  // cleared with constants, so back-to-back dispatches never wait on each
  // other's update of it.
  void dispatchTopic(List& list, const Value& name, std::span<const Value> args) {
    Slot* lone = list.lone;
    if (!lone || list.visiting || tracing() || lone->entry.life.destroyed()) {
      return dispatchTo(&list, name, args);
    }
    list.visiting = true;
    try {
      lone->entry.call(name, args);
    } catch (...) {
      endLoneVisit(list);
      throw;
    }
    // A request to end this dispatch must not end the one that called it.
    endRequested_ = false;
    list.visiting = false;
    if (list.removedCount > 0 || list.retired) endLoneDispatch(list, name);
  }
  void endLoneVisit(List& list);
  void endLoneDispatch(List& list, const Value& name);

  Topic* find(const Value& eventType) const;
  Topic& findOrAdd(const Value& eventType);
  void dispatchTo(List* list, const Value& eventType, std::span<const Value> args);
  void reportDispatch(const Value& eventType, std::size_t called, bool empty);
  void removeTarget(List& list, const void* target);
  void markRemoved(List& list, Slot& slot);
  static void updateLone(List& list);
  void endVisit(List& list);

  LineSink& log_;
  Trace* trace_ = nullptr;
  bool endRequested_ = false;
  // Event name -> list: open addressing over a power-of-two table, since a
  // dispatch's lookup dominates its cost. Names are only ever added (keys
  // point at them), so no slot is ever vacated.
  struct Named {
    std::size_t hash = 0;
    std::unique_ptr<Topic> topic;
  };
  std::vector<Named> eventsListener_;
  std::size_t namesUsed_ = 0;
  // Lists dropped by removeAllEventListener while a dispatch still visits them.
  std::vector<std::unique_ptr<List>> retired_;
};

}  // namespace felt
