/*
 * Keeps the listeners of both kinds in one list sorted by priority, so that notify only has to
 * filter by kind and call in list order.
 */
#include "app/host_notifications.h"

#include <algorithm>

namespace felt {

HostNotifications::Handle HostNotifications::addListener(Kind kind, int priority,
                                                         std::function<void()> callback) {
  const Handle handle = next_++;
  Listener listener{handle, kind, priority, std::move(callback)};
  // upper_bound lands behind equal priorities, so listeners with the same priority hear in the
  // order they were added.
  auto at = std::upper_bound(listeners_.begin(), listeners_.end(), priority,
                             [](int p, const Listener& l) { return p < l.priority; });
  listeners_.insert(at, std::move(listener));
  return handle;
}

void HostNotifications::removeListeners(Kind kind) {
  std::erase_if(listeners_, [kind](const Listener& l) { return l.kind == kind; });
}

std::size_t HostNotifications::listenerCount(Kind kind) const {
  return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                                [kind](const Listener& l) { return l.kind == kind; }));
}

void HostNotifications::notify(Kind kind) {
  // A listener may add or remove listeners; deliver to the ones present now.
  std::vector<std::function<void()>> targets;
  for (const Listener& l : listeners_) {
    if (l.kind == kind) targets.push_back(l.callback);
  }
  // These are copies, so a callback that removes its own kind stays alive until it returns.
  for (auto& callback : targets) callback();
}

}  // namespace felt
