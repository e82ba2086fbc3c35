/*
 * Runs work on one worker thread and leaves the completions to whoever calls pump() or complete().
 * A job passes from queued_ through running_ to finished_, all guarded by mutex_, which is not
 * held while work or a completion runs. wake_ tells the worker of new work or the end, and idle_
 * tells waiters that a job has left the queue or the worker.
 */
#include "platform/background_jobs.h"

#include <algorithm>

namespace felt {

BackgroundJobs::~BackgroundJobs() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queued_.clear();
  }
  wake_.notify_all();
  // The lock is released by now, as the worker needs it to see stopping_. Work in progress is
  // waited out, but completions not yet pumped never run.
  if (worker_.joinable()) worker_.join();
}

BackgroundJobs::Handle BackgroundJobs::post(std::function<void()> work, std::function<void()> done) {
  std::lock_guard lock(mutex_);
  const Handle handle = next_++;
  queued_.push_back(Job{handle, std::move(work), std::move(done)});
  if (!worker_.joinable()) worker_ = std::thread([this] { runWorker(); });
  wake_.notify_one();
  return handle;
}

void BackgroundJobs::cancel(Handle handle) {
  std::lock_guard lock(mutex_);
  auto queued =
      std::find_if(queued_.begin(), queued_.end(), [handle](const Job& j) { return j.handle == handle; });
  if (queued != queued_.end()) {
    queued_.erase(queued);
  } else if (running_ == handle) {
    // Running work cannot be interrupted, so the worker is told to drop the job once it returns.
    cancelled_.push_back(handle);
  } else {
    std::erase_if(finished_, [handle](const Job& j) { return j.handle == handle; });
  }
  idle_.notify_all();
}

// Finishes one job on the calling thread: a queued job is taken out of turn and run here, a
// running one is waited for, and a finished one only needs its completion.
void BackgroundJobs::complete(Handle handle) {
  std::unique_lock lock(mutex_);
  Job job;
  auto queued =
      std::find_if(queued_.begin(), queued_.end(), [handle](const Job& j) { return j.handle == handle; });
  if (queued != queued_.end()) {
    job = std::move(*queued);
    queued_.erase(queued);
    idle_.notify_all();
    lock.unlock();
    runWork(job);
  } else {
    idle_.wait(lock, [this, handle] { return running_ != handle; });
    auto finished = std::find_if(finished_.begin(), finished_.end(),
                                 [handle](const Job& j) { return j.handle == handle; });
    // The job was cancelled, already completed or never posted, so there is no completion to run.
    if (finished == finished_.end()) return;
    job = std::move(*finished);
    finished_.erase(finished);
    lock.unlock();
  }
  if (job.done) job.done();
}

void BackgroundJobs::runWork(Job& job) {
  // Work that throws still finishes: its completion finds the result it left
  // unset, and the worker goes on.
  try {
    job.work();
  } catch (...) {
  }
  // Whatever the work captured is released on the thread that ran it, before the completion.
  job.work = nullptr;
}

void BackgroundJobs::pump() {
  std::vector<Job> finished;
  {
    std::lock_guard lock(mutex_);
    finished.swap(finished_);
  }
  // A completion may post, cancel or pump again: none of it touches this
  // batch.
  for (Job& job : finished) {
    if (job.done) job.done();
  }
}

void BackgroundJobs::waitIdle() {
  std::unique_lock lock(mutex_);
  // Finished jobs do not count here, though pending() includes them; their completions still need
  // a pump().
  idle_.wait(lock, [this] { return queued_.empty() && running_ == 0; });
}

std::size_t BackgroundJobs::pending() const {
  std::lock_guard lock(mutex_);
  return queued_.size() + (running_ != 0 ? 1 : 0) + finished_.size();
}

void BackgroundJobs::runWorker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    Job job = std::move(queued_.front());
    queued_.pop_front();
    running_ = job.handle;
    lock.unlock();
    runWork(job);
    lock.lock();
    // 0 stands for no running job, so no handle may be 0.
    running_ = 0;
    auto cancelled = std::find(cancelled_.begin(), cancelled_.end(), job.handle);
    if (cancelled != cancelled_.end()) {
      cancelled_.erase(cancelled);
    } else {
      finished_.push_back(std::move(job));
    }
    idle_.notify_all();
  }
}

}  // namespace felt
