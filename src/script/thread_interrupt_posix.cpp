#include <cerrno>
#include <csignal>
#include <mutex>

#include "script/thread_interrupt.h"

namespace felt::script {

namespace {

// The interrupts aimed at this thread, newest first. Initial-exec TLS: the
// signal handler reads it, and a slot made on first use would not be safe
// there.
[[gnu::tls_model("initial-exec")]] thread_local std::atomic<ThreadInterrupt*> aimedHere{nullptr};

// A real-time signal past the C library's own, which nothing else here uses.
int interruptSignal() {
  return SIGRTMIN + 3;
}

}  // namespace

ThreadInterrupt::ThreadInterrupt(Handler handler, void* context)
    : handler_(handler), context_(context), thread_(pthread_self()) {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action = {};
    action.sa_handler = &ThreadInterrupt::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(interruptSignal(), &action, nullptr);
  });
  // Linked before it is published: a signal in between sees the list as it was.
  next_.store(aimedHere.load());
  aimedHere.store(this);
}

ThreadInterrupt::~ThreadInterrupt() {
  std::atomic<ThreadInterrupt*>* link = &aimedHere;
  while (link->load() != this) link = &link->load()->next_;
  link->store(next_.load());
}

void ThreadInterrupt::send() {
  if (pending_.exchange(true)) return;
  if (pthread_kill(thread_, interruptSignal()) != 0) pending_.store(false);
}

void ThreadInterrupt::onSignal(int) {
  const int saved = errno;
  for (ThreadInterrupt* i = aimedHere.load(); i; i = i->next_.load()) {
    if (i->pending_.exchange(false)) i->handler_(i->context_);
  }
  errno = saved;
}

}  // namespace felt::script
