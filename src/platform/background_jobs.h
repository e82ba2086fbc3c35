#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace felt {

// Work that must not stall a frame (decoding, fsync) runs on one worker
// thread, in the order posted; its completion runs later on the loop thread,
// in pump(). The work gets no loop-thread object: it computes from what it
// captured, and the completion hands the result over. The worker starts with
// the first job.
class BackgroundJobs {
 public:
  using Handle = std::uint64_t;

  BackgroundJobs() = default;
  // Waits for the job that is running (an install is left whole) and drops
  // the ones not started; no completion runs.
  ~BackgroundJobs();
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  // `work` runs on the worker, then `done` on the thread that calls pump().
  // Work that throws counts as finished.
  Handle post(std::function<void()> work, std::function<void()> done = {});
  // The job's completion never runs; work not started never runs either.
  void cancel(Handle handle);
  // For a result needed now: runs the job's work here if it has not started
  // (else waits for the worker to end it), then its completion. Nothing
  // happens for a job that is over or cancelled.
  void complete(Handle handle);
  // Runs the completions of finished jobs; called once per frame.
  void pump();
  // Blocks until every job posted so far has finished its work (completions
  // still wait for pump()).
  void waitIdle();
  // Jobs posted whose completion has not run (or been cancelled) yet.
  std::size_t pending() const;

 private:
  struct Job {
    Handle handle;
    std::function<void()> work;
    std::function<void()> done;
  };
  void runWorker();
  static void runWork(Job& job);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> queued_;
  std::vector<Job> finished_;
  Handle running_ = 0;
  std::vector<Handle> cancelled_;
  Handle next_ = 1;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace felt
