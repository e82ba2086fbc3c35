/*
 * Checks BackgroundJobs, which runs posted work on a worker thread and hands the completions to
 * the thread that pumps. waitIdle waits for the work, pump runs the completions, and cancel and
 * complete act on one job through the id that post returned. Promises and futures hold the worker
 * at a known point, so the order of events does not hang on timing.
 */
#include "platform/background_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace felt {
namespace {

TEST(BackgroundJobs, WorkRunsOffThisThreadAndCompletionsInPumpInOrder) {
  BackgroundJobs jobs;
  const auto caller = std::this_thread::get_id();
  // Needs no lock, since completions run inside pump on this thread; offThread is written by the
  // worker and so is atomic.
  std::vector<int> done;
  std::atomic<bool> offThread{true};
  for (int i = 0; i < 3; ++i) {
    jobs.post([&] { offThread = offThread && std::this_thread::get_id() != caller; },
              [&done, i] { done.push_back(i); });
  }
  jobs.waitIdle();
  EXPECT_TRUE(done.empty());
  // The work is done but no completion has run, and a job counts as pending until then.
  EXPECT_EQ(jobs.pending(), 3u);
  jobs.pump();
  EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(offThread);
  EXPECT_EQ(jobs.pending(), 0u);
}

TEST(BackgroundJobs, CancelledJobsNeverCompleteWhereverTheyAre) {
  BackgroundJobs jobs;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> started;
  std::atomic<int> ran{0};
  int completed = 0;
  auto running = jobs.post(
      [gate, &started, &ran] {
        started.set_value();
        gate.wait();
        ++ran;
      },
      [&] { ++completed; });
  // Once this returns the worker is inside the first job, so the next two are certain to be still
  // queued.
  started.get_future().wait();
  auto queued = jobs.post([&ran] { ++ran; }, [&] { ++completed; });
  auto finished = jobs.post([&ran] { ++ran; }, [&] { ++completed; });
  jobs.cancel(queued);
  jobs.cancel(running);
  release.set_value();
  jobs.waitIdle();
  // The work has run but its completion has not, and cancelling at this late point must still drop
  // it.
  jobs.cancel(finished);
  jobs.pump();
  EXPECT_EQ(ran, 2);  // the queued one never started
  EXPECT_EQ(completed, 0);
}

TEST(BackgroundJobs, CompleteFinishesOneJobNowWhetherQueuedOrRunning) {
  BackgroundJobs jobs;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> started;
  std::vector<std::string> done;
  auto running = jobs.post(
      [gate, &started] {
        started.set_value();
        gate.wait();
      },
      [&] { done.push_back("running"); });
  started.get_future().wait();
  auto queued = jobs.post([] {}, [&] { done.push_back("queued"); });
  jobs.complete(queued);  // behind the blocked one: run here
  EXPECT_EQ(done, std::vector<std::string>{"queued"});
  // complete(running) blocks this thread, so the gate has to be opened from another one.
  std::thread opener([&] { release.set_value(); });
  jobs.complete(running);  // waits for the worker
  opener.join();
  EXPECT_EQ(done, (std::vector<std::string>{"queued", "running"}));
  // Neither job may be completed a second time by the pump.
  jobs.pump();
  jobs.complete(running);  // over: nothing
  EXPECT_EQ(done.size(), 2u);
}

TEST(BackgroundJobs, WorkThatThrowsStillCompletesAndTheWorkerGoesOn) {
  BackgroundJobs jobs;
  int completed = 0;
  // An exception that leaves a thread's function ends the process, so it has to be caught around
  // the work. The second job shows that the worker lives on.
  jobs.post([] { throw std::runtime_error("disk gone"); }, [&] { ++completed; });
  jobs.post([] {}, [&] { ++completed; });
  jobs.waitIdle();
  jobs.pump();
  EXPECT_EQ(completed, 2);
}

}  // namespace
}  // namespace felt
