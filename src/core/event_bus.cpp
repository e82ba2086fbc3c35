/*
 * Keeps listeners under their event names and calls them synchronously, newest first. Registration
 * finds or adds the name's topic in a hash table and appends a slot to its list; a dispatch finds
 * the topic and hands its list to dispatchTopic, which calls a lone listener directly or falls
 * back to dispatchTo. The visiting mark ties dispatch and removal together: while it is set,
 * removals mark slots or retire the whole list, and the outermost dispatch does the real erasing
 * through endVisit.
 */
#include "core/event_bus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace felt {

namespace {

// Script tables treat 1.0 and 1 as one key; so do event names.
bool isIntegralNumber(const Value& v) {
  if (v.kind() != Value::Kind::Number) return false;
  double d = v.asNumber();
  // Below 9.0e15 a double still holds whole numbers exactly (the limit is 2^53, about 9.007e15),
  // so asInteger loses nothing; isfinite keeps NaN and infinities out.
  return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
}

Value normalized(const Value& eventType) {
  if (isIntegralNumber(eventType)) return Value(eventType.asInteger());
  return eventType;
}

// Names are hashed a word at a time: the lookup is most of a dispatch's own
// cost, and event names are short texts or small integers.
std::size_t nameHash(const Value& name) {
  std::uint64_t h;
  if (name.isText()) {
    std::string_view text = name.asText();
    // Seeding with the length separates texts whose zero-padded tails are equal, such as "a" and
    // "a" followed by a zero byte.
    h = 0x9E3779B97F4A7C15ull ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    // The last 0 to 7 bytes are copied over a zeroed word, so no stray bytes enter the hash: 11
    // bytes give one full word and a 3-byte tail.
    std::uint64_t tail = 0;
    std::memcpy(&tail, text.data() + i, text.size() - i);
    h ^= tail;
  } else {
    h = ValueHash()(name);
  }
  h *= 0xC4CEB9FE1A85EC53ull;
  // Table positions come from the low bits, so the high bits of the product are folded down into
  // them.
  return static_cast<std::size_t>(h ^ (h >> 29));
}

bool sameName(const Value& stored, const Value& asked) {
  if (stored.isText() && asked.isText()) return std::string_view(stored.asText()) == asked.asText();
  return stored == asked;
}

}  // namespace

// Marks a list as visited for the general dispatch; only the outermost visit
// clears the mark and sweeps what was removed meanwhile.
class EventBus::Visit {
 public:
  // outermost_ reads the mark before the body sets it, so a nested visit sees true and leaves the
  // clearing to the outer one.
  Visit(EventBus& bus, List& list) : bus_(bus), list_(list), outermost_(!list.visiting) {
    list_.visiting = true;
  }
  ~Visit() {
    if (!outermost_) return;
    list_.visiting = false;
    // endVisit destroys a retired list, so list_ must not be touched after this call.
    if (list_.removedCount > 0 || list_.retired) bus_.endVisit(list_);
  }
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

 private:
  EventBus& bus_;
  List& list_;
  bool outermost_;
};

// Probes linearly from the hash's own slot to the match or the first vacant slot. The loop ends
// because findOrAdd keeps at least a quarter of the table vacant.
EventBus::Topic* EventBus::find(const Value& eventType) const {
  if (eventsListener_.empty()) return nullptr;
  // Only numbers need normalising; copying a text name could allocate.
  const bool integral = isIntegralNumber(eventType);
  // Whole numbers are stored as integers, so 1.0 has to be hashed, and compared below, as 1.
  const std::size_t hash = integral ? nameHash(Value(eventType.asInteger())) : nameHash(eventType);
  const std::size_t mask = eventsListener_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Named& slot = eventsListener_[i];
    if (!slot.topic) return nullptr;
    if (slot.hash == hash && (integral ? slot.topic->name == Value(eventType.asInteger())
                                       : sameName(slot.topic->name, eventType))) {
      return slot.topic.get();
    }
  }
}

EventBus::Topic& EventBus::findOrAdd(const Value& eventType) {
  if (Topic* topic = find(eventType)) return *topic;
  // Keep at most three quarters of the slots in use so probes stay short.
  if ((namesUsed_ + 1) * 4 > eventsListener_.size() * 3) {
    std::vector<Named> old = std::move(eventsListener_);
    // 16 slots take 12 names (12 * 4 = 48, not above 48); the 13th gives 52 and doubles the table
    // to 32. Sizes must stay powers of two for the mask to work.
    eventsListener_ = std::vector<Named>(old.empty() ? 16 : old.size() * 2);
    const std::size_t mask = eventsListener_.size() - 1;
    for (Named& named : old) {
      if (!named.topic) continue;
      std::size_t i = named.hash & mask;
      while (eventsListener_[i].topic) i = (i + 1) & mask;
      // Just the owning pointer moves; the Topic keeps its address, so keys handed out earlier
      // survive the growth.
      eventsListener_[i] = std::move(named);
    }
  }
  Value name = normalized(eventType);
  const std::size_t hash = nameHash(name);
  const std::size_t mask = eventsListener_.size() - 1;
  std::size_t i = hash & mask;
  while (eventsListener_[i].topic) i = (i + 1) & mask;
  eventsListener_[i] = Named{hash, std::make_unique<Topic>(Topic{std::move(name), std::make_unique<List>()})};
  ++namesUsed_;
  return *eventsListener_[i].topic;
}

// Adds a name that is new, so a key can be taken before anyone subscribes.
EventBus::Key EventBus::key(const Value& eventType) {
  if (!eventType.truthy()) return Key();
  return Key(&findOrAdd(eventType));
}

void EventBus::registerEventListener(const Value& eventType, ListenerEntry entry) {
  if (!eventType.truthy() || !entry.key.target || !entry.key.method || !entry.call) return;
  List& list = *findOrAdd(eventType).list;
  for (const auto& slot : list.slots) {
    // A repeated registration is dropped, but a slot marked removed does not count: a listener
    // that removes and re-adds itself during a dispatch gets a new slot.
    if (!slot->removed && slot->entry.key == entry.key) return;
  }
  // A dispatch under way counts down from the size it started with, so it does not reach this
  // slot.
  list.slots.push_back(std::make_unique<Slot>(Slot{std::move(entry)}));
  updateLone(list);
}

void EventBus::dispatchEvent(const Value& eventType, std::span<const Value> args) {
  if (!eventType.truthy()) return;
  if (Topic* topic = find(eventType)) {
    dispatchTopic(*topic->list, eventType, args);
  } else {
    reportDispatch(eventType, 0, true);
  }
}

void EventBus::dispatchTo(List* list, const Value& eventType, std::span<const Value> args) {
  std::size_t called = 0;
  bool empty = true;
  if (list) {
    Visit visit(*this, *list);
    for (std::size_t i = list->slots.size(); i > 0; --i) {
      // Slots live behind pointers, so appends during the call cannot move this one.
      Slot& slot = *list->slots[i - 1];
      if (slot.removed) continue;
      if (slot.entry.life.destroyed()) {
        markRemoved(*list, slot);
        continue;
      }
      ++called;
      // Cleared before the call so an old request cannot stop this loop, and again once honoured
      // so an enclosing dispatch does not take it for its own.
      endRequested_ = false;
      slot.entry.call(eventType, args);
      if (endRequested_) {
        endRequested_ = false;
        break;
      }
    }
    // Read while the Visit is still in scope: its end resets removedCount and may free the list.
    // Two slots both marked removed give 2 == 2, reported as unheard even if listeners ran.
    empty = list->slots.size() == list->removedCount;
  }
  if (empty || trace_) reportDispatch(eventType, called, empty);
}

void EventBus::reportDispatch(const Value& eventType, std::size_t called, bool empty) {
  if (empty) log_.line("###### >>> 分发消息失败！未监听消息:" + eventType.toText());
  if (trace_ && trace_->enabled()) {
    Value fields = Value::table();
    fields.set("name", eventType);
    fields.set("listeners", static_cast<std::int64_t>(called));
    trace_->emit("event", fields);
  }
}

// Cleans up when the lone listener throws; nothing is reported before the exception travels on.
void EventBus::endLoneVisit(List& list) {
  list.visiting = false;
  if (list.removedCount > 0 || list.retired) endVisit(list);
}

void EventBus::endLoneDispatch(List& list, const Value& name) {
  // The lone listener removed itself (or everything): nobody heard the event.
  const bool empty = list.slots.size() == list.removedCount;
  // Emptiness is taken first because the list may be gone after this; name belongs to the topic or
  // the caller, so the report can still use it.
  endVisit(list);
  if (empty) reportDispatch(name, 1, true);
}

void EventBus::markRemoved(List& list, Slot& slot) {
  slot.removed = true;
  ++list.removedCount;
  // Without the shortcut, later dispatches take the general path, which skips marked slots.
  if (list.lone == &slot) list.lone = nullptr;
}

void EventBus::updateLone(List& list) {
  list.lone = list.slots.size() == 1 && !list.slots.front()->removed ? list.slots.front().get() : nullptr;
}

void EventBus::endVisit(List& list) {
  if (list.removedCount > 0) {
    std::erase_if(list.slots, [](const std::unique_ptr<Slot>& slot) { return slot->removed; });
    list.removedCount = 0;
    updateLone(list);
  }
  if (list.retired) {
    std::erase_if(retired_, [&](const std::unique_ptr<List>& l) { return l.get() == &list; });
  }
}

void EventBus::removeTarget(List& list, const void* target) {
  // Erasing a slot here could destroy the callback that is running, so slots are marked instead.
  if (list.visiting) {
    for (auto& slot : list.slots) {
      if (!slot->removed && slot->entry.key.target == target) markRemoved(list, *slot);
    }
    return;
  }
  // Outside a visit no slot is left marked, so erasing outright keeps removedCount right at zero.
  std::erase_if(list.slots,
                [&](const std::unique_ptr<Slot>& slot) { return slot->entry.key.target == target; });
  updateLone(list);
}

void EventBus::removeTargetEventListenerByType(const void* target, const Value& eventType) {
  if (!target || !eventType.truthy()) return;
  if (Topic* topic = find(eventType)) removeTarget(*topic->list, target);
}

void EventBus::removeTargetAllEventListener(const void* target) {
  if (!target) return;
  for (Named& named : eventsListener_) {
    if (named.topic) removeTarget(*named.topic->list, target);
  }
}

void EventBus::removeAllEventListener() {
  // Names stay for the keys; a list a dispatch still visits is swapped for
  // an empty one and kept until that dispatch ends.
  for (Named& named : eventsListener_) {
    if (!named.topic) continue;
    std::unique_ptr<List>& list = named.topic->list;
    if (!list->visiting) {
      list->slots.clear();
      list->removedCount = 0;
      list->lone = nullptr;
      continue;
    }
    list->retired = true;
    // Ownership moves but the List keeps its address, so the running dispatch's reference holds;
    // listeners registered from now on go to the fresh list.
    retired_.push_back(std::exchange(list, std::make_unique<List>()));
  }
}

std::size_t EventBus::listenerCount(const Value& eventType) const {
  const Topic* topic = find(eventType);
  // Marked slots are subtracted, so three slots with one removed in mid-dispatch count as 2.
  return topic ? topic->list->slots.size() - topic->list->removedCount : 0;
}

void EventBus::forEachListener(
    const std::function<void(const Value& eventType, const ListenerKey& key)>& visit) const {
  for (const Named& named : eventsListener_) {
    if (!named.topic) continue;
    // An empty key announces the name itself, even without listeners; registration rejects null
    // targets and methods, so it cannot be mistaken for an entry. The callback must not add names,
    // since growth replaces the vector being walked.
    visit(named.topic->name, ListenerKey{});
    for (const auto& slot : named.topic->list->slots) {
      if (!slot->removed && !slot->entry.life.destroyed()) visit(named.topic->name, slot->entry.key);
    }
  }
}

}  // namespace felt
