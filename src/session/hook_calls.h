#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace felt {

// Reads through a hook the app may not have filled yet.
inline std::string hookText(const std::function<std::string()>& hook) {
  return hook ? hook() : std::string();
}
inline std::int64_t hookInteger(const std::function<std::int64_t()>& hook) {
  return hook ? hook() : 0;
}
inline bool hookFlag(const std::function<bool()>& hook) {
  return hook ? hook() : false;
}

// Calls a hook when it is filled; otherwise tells the log which call was skipped.
template <class Sink, class Fn, class... Args>
void callHook(Sink& log, const char* name, const Fn& hook, Args&&... args) {
  if (hook) {
    hook(std::forward<Args>(args)...);
  } else {
    log.line(std::string("session: ") + name + " is not wired, call skipped");
  }
}

}  // namespace felt
