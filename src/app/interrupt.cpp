/*
 * The handler sets a process-wide flag that requested() reads, and puts the signal's default
 * action back, so a repeat of the same signal ends the process.
 */
#include "app/interrupt.h"

#include <csignal>

namespace felt {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int signal) {
  interrupted = 1;
  std::signal(signal, SIG_DFL);
}

}  // namespace

InterruptRequests::InterruptRequests() {
  interrupted = 0;
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
}

InterruptRequests::~InterruptRequests() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

bool InterruptRequests::requested() {
  return interrupted != 0;
}

}  // namespace felt
