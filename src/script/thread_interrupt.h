#pragma once

// Runs a function on one thread between two of its instructions, wherever
// that thread is, at the request of another: the way to reach a thread that
// may be in a loop that never looks at anything. The function runs as a
// signal handler does, so it may only store to atomics and call what is safe
// there (lua_sethook is made for it: Lua's own interpreter stops a loop on
// Ctrl-C so).
//
// POSIX: one real-time signal, sent with pthread_kill and handled with
// SA_RESTART, so the thread's blocking calls that restart go on; those that
// never restart (poll, nanosleep) come back with EINTR, which the shell's
// waits loop on. Windows would suspend the thread (SuspendThread), run the
// function and resume it (ResumeThread), behind this same class.

#include <pthread.h>

#include <atomic>

namespace felt::script {

class ThreadInterrupt {
 public:
  using Handler = void (*)(void* context);

  // Aims at the calling thread, which must also be the one that destroys
  // the object: a signal that arrives after that finds nothing to run.
  ThreadInterrupt(Handler handler, void* context);
  ~ThreadInterrupt();
  ThreadInterrupt(const ThreadInterrupt&) = delete;
  ThreadInterrupt& operator=(const ThreadInterrupt&) = delete;

  // From any thread. At most one request waits at a time: another made
  // before the handler ran joins it.
  void send();

 private:
  // Runs the waiting requests of the thread the signal arrives on.
  static void onSignal(int);

  Handler handler_;
  void* context_;
  pthread_t thread_;
  std::atomic<bool> pending_{false};
  std::atomic<ThreadInterrupt*> next_{nullptr};
};

}  // namespace felt::script
