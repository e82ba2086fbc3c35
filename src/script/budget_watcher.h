#pragma once

// The thread that watches the script thread's entries into Lua from outside:
// it looks at the running entry on a steady clock every tenth of the limit
// (1 to 100 ms) and interrupts the script thread when the entry is past it,
// so an entry ends between its limit and about a fifth more. Between looks
// it waits on a condition with a timeout, and stops when destroyed.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace felt::script {

class EntryWatch;
class ThreadInterrupt;

class BudgetWatcher {
 public:
  BudgetWatcher(EntryWatch& watch, ThreadInterrupt& interrupt, double limit);
  ~BudgetWatcher();
  BudgetWatcher(const BudgetWatcher&) = delete;
  BudgetWatcher& operator=(const BudgetWatcher&) = delete;

 private:
  void run();

  EntryWatch& watch_;
  ThreadInterrupt& interrupt_;
  const double limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace felt::script
