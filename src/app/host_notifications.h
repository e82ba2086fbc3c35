#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace felt {

// The host's app-lifecycle notifications (went to the background, came back,
// memory runs short, the GL context was taken and a new one is there), as
// the window or the native host reports them on the script thread.
// Listeners carry a fixed priority; lower numbers hear first.
class HostNotifications {
 public:
  enum class Kind { EnterBackground, EnterForeground, MemoryWarning, ContextLost, ContextRestored };
  using Handle = std::uint64_t;

  Handle addListener(Kind kind, int priority, std::function<void()> callback);
  void removeListeners(Kind kind);
  std::size_t listenerCount(Kind kind) const;

  // Delivers the notification to every listener of its kind.
  void notify(Kind kind);

 private:
  struct Listener {
    Handle handle;
    Kind kind;
    int priority;
    std::function<void()> callback;
  };
  std::vector<Listener> listeners_;
  Handle next_ = 1;
};

}  // namespace felt
