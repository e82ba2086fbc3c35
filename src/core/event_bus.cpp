#include "core/event_bus.h"

#include <algorithm>
#include <cmath>

namespace felt {

namespace {

// Script tables treat 1.0 and 1 as one key; so do event names.
bool isIntegralNumber(const Value& v) {
  if (v.kind() != Value::Kind::Number) return false;
  double d = v.asNumber();
  return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
}

Value normalized(const Value& eventType) {
  if (isIntegralNumber(eventType)) return Value(eventType.asInteger());
  return eventType;
}

}  // namespace

class EventBus::Visit {
 public:
  Visit(EventBus& bus, List& list) : bus_(bus), list_(list) { ++list_.visiting; }
  ~Visit() { bus_.endVisit(list_); }
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

 private:
  EventBus& bus_;
  List& list_;
};

EventBus::List* EventBus::find(const Value& eventType) const {
  // Only numbers need normalising; copying a text name could allocate.
  auto it = isIntegralNumber(eventType) ? eventsListener_.find(Value(eventType.asInteger()))
                                        : eventsListener_.find(eventType);
  return it == eventsListener_.end() ? nullptr : it->second.get();
}

void EventBus::registerEventListener(const Value& eventType, ListenerEntry entry) {
  if (!eventType.truthy() || !entry.key.target || !entry.key.method || !entry.call) return;
  List* list = find(eventType);
  if (!list) {
    auto created = std::make_unique<List>();
    list = created.get();
    eventsListener_.emplace(normalized(eventType), std::move(created));
  }
  for (const auto& slot : list->slots) {
    if (!slot->removed && slot->entry.key == entry.key) return;
  }
  list->slots.push_back(std::make_unique<Slot>(Slot{std::move(entry)}));
}

void EventBus::dispatchEvent(const Value& eventType, std::span<const Value> args) {
  if (!eventType.truthy()) return;
  List* list = find(eventType);
  std::size_t called = 0;
  bool empty = true;
  if (list) {
    Visit visit(*this, *list);
    for (std::size_t i = list->slots.size(); i > 0; --i) {
      // Slots live behind pointers, so appends during the call cannot move this one.
      Slot& slot = *list->slots[i - 1];
      if (slot.removed) continue;
      if (slot.entry.life.destroyed()) {
        slot.removed = true;
        ++list->removedCount;
        continue;
      }
      ++called;
      slot.entry.call(eventType, args);
    }
    empty = list->slots.size() == list->removedCount;
  }
  if (empty) log_.line("###### >>> 分发消息失败！未监听消息:" + eventType.toText());
  if (trace_ && trace_->enabled()) {
    Value fields = Value::table();
    fields.set("name", eventType);
    fields.set("listeners", static_cast<std::int64_t>(called));
    trace_->emit("event", fields);
  }
}

void EventBus::endVisit(List& list) {
  if (--list.visiting > 0) return;
  if (list.removedCount > 0) {
    std::erase_if(list.slots, [](const std::unique_ptr<Slot>& slot) { return slot->removed; });
    list.removedCount = 0;
  }
  if (list.retired) {
    std::erase_if(retired_, [&](const std::unique_ptr<List>& l) { return l.get() == &list; });
  }
}

void EventBus::removeTarget(List& list, const void* target) {
  if (list.visiting > 0) {
    for (auto& slot : list.slots) {
      if (!slot->removed && slot->entry.key.target == target) {
        slot->removed = true;
        ++list.removedCount;
      }
    }
    return;
  }
  std::erase_if(list.slots,
                [&](const std::unique_ptr<Slot>& slot) { return slot->entry.key.target == target; });
}

void EventBus::removeTargetEventListenerByType(const void* target, const Value& eventType) {
  if (!target || !eventType.truthy()) return;
  if (List* list = find(eventType)) removeTarget(*list, target);
}

void EventBus::removeTargetAllEventListener(const void* target) {
  if (!target) return;
  for (auto& [name, list] : eventsListener_) removeTarget(*list, target);
}

void EventBus::removeAllEventListener() {
  for (auto& [name, list] : eventsListener_) {
    if (list->visiting > 0) {
      list->retired = true;
      retired_.push_back(std::move(list));
    }
  }
  eventsListener_.clear();
}

std::size_t EventBus::listenerCount(const Value& eventType) const {
  const List* list = find(eventType);
  return list ? list->slots.size() - list->removedCount : 0;
}

}  // namespace felt
