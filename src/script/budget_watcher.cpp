#include "script/budget_watcher.h"

#include <algorithm>
#include <chrono>

#include "script/entry_watch.h"
#include "script/thread_interrupt.h"

namespace felt::script {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

BudgetWatcher::BudgetWatcher(EntryWatch& watch, ThreadInterrupt& interrupt, double limit)
    : watch_(watch), interrupt_(interrupt), limit_(limit), thread_([this] { run(); }) {}

BudgetWatcher::~BudgetWatcher() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void BudgetWatcher::run() {
  const auto period = std::chrono::duration<double>(std::clamp(limit_ / 10, 0.001, 0.1));
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, period, [this] { return stop_; })) {
    if (watch_.look(steadySeconds(), limit_)) interrupt_.send();
  }
}

}  // namespace felt::script
