// Several worker threads run dependent jobs while other threads cancel, view and wait; built
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dispatcher_test_support.h"

namespace ostrel::core {
namespace {

using testing::Job;
using testing::kGeneration;
using testing::kOwner;

// The loop a worker thread of a batch runs: pull jobs until nothing is queued or running.
void WorkerLoop(ManagedDispatcher& d, std::uint32_t worker, std::atomic<std::uint64_t>& runs) {
  while (true) {
    // The revision is read before the attempt to run, so a change made between a fruitless RunNext
    // and the wait is newer than the value waited on and is not missed.
    const std::uint64_t revision = d.Revision();
    const LifecycleCounts counts = d.Lifecycle();
    if (!counts.active) return;
    if (d.RunNext(worker)) {
      ++runs;
      continue;
    }
    // The dispatcher stays active when its jobs are done, so empty counts have to end the loop as
    // well; a wait at that point could last forever, as no further change is due.
    const LifecycleCounts after = d.Lifecycle();
    if (!after.active || (after.queued == 0 && after.running == 0)) return;
    d.WaitForChange(revision);
  }
}

ManagedDispatcher::Work Spin(std::atomic<int>& finished) {
  return [&finished](const WorkContext& context) {
    // Keeps the job running for a while so that a cancel can land during it. It counts itself even
    // when canceled, so the total can be compared with the number of runs.
    for (int i = 0; i < 200 && !context.canceled->load(); ++i) std::this_thread::yield();
    ++finished;
  };
}

TEST(KernelDispatcherConcurrency, DependentJobsOnSeveralWorkersWithConcurrentCancel) {
  for (int round = 0; round < 40; ++round) {
    ManagedDispatcher d(kOwner, kGeneration, {0, 1, 2, 3}, true, std::nullopt, {});
    std::atomic<int> finished{0};
    const CpuSet all = {0, 1, 2, 3};
    // The jobs form two separate graphs: "h" needs "d", which needs "c" and "b", and "b" needs
    // "a"; "g" needs "f", which needs "e". Canceling "e" can therefore take only "f" and "g" with
    // it.
    ASSERT_TRUE(d.Register(0, Job("a", all), Spin(finished), {}));
    ASSERT_TRUE(d.Register(1, Job("b", {1}), Spin(finished), {"a"}));
    ASSERT_TRUE(d.Register(2, Job("c", all), Spin(finished), {}));
    ASSERT_TRUE(d.Register(3, Job("d", {3}), Spin(finished), {"b", "c"}));
    ASSERT_TRUE(d.Register(0, Job("e", all), Spin(finished), {}));
    ASSERT_TRUE(d.Register(1, Job("f", all), Spin(finished), {"e"}));
    ASSERT_TRUE(d.Register(2, Job("g", {2}), Spin(finished), {"f"}));
    ASSERT_TRUE(d.Register(3, Job("h", all), Spin(finished), {"d"}));

    std::atomic<std::uint64_t> runs{0};
    std::atomic<bool> revision_went_back{false};
    std::vector<std::thread> threads;
    for (std::uint32_t worker = 0; worker < 4; ++worker) {
      threads.emplace_back([&, worker] { WorkerLoop(d, worker, runs); });
    }
    // A fifth thread only watches the revision, which must not decrease between two reads.
    threads.emplace_back([&] {
      std::uint64_t seen = d.Revision();
      while (true) {
        const LifecycleCounts counts = d.Lifecycle();
        if (!counts.active || (counts.queued == 0 && counts.running == 0)) return;
        d.WaitForChange(seen);
        const std::uint64_t now = d.Revision();
        if (now < seen) revision_went_back = true;
        seen = now;
      }
    });

    bool cancel_applied = false;
    // Workers can move the revision between its reading and the cancel, so a failed attempt is
    // repeated with a fresh one until "e" is final or the attempts run out.
    for (int attempt = 0; attempt < 100 && !cancel_applied; ++attempt) {
      cancel_applied = d.CancelJob(d.Revision(), "e");
      const auto state = d.State("e");
      if (state != JobState::Queued && state != JobState::Running) break;
    }
    for (int i = 0; i < 5; ++i) {
      const DispatchView view = d.Snapshot();
      for (const WorkerQueue& queue : view.workers) EXPECT_LE(queue.jobs.size(), 8u);
    }
    const bool whole_cancel = round % 4 == 3;
    if (whole_cancel) d.Cancel();

    for (std::thread& t : threads) t.join();

    const LifecycleCounts counts = d.Lifecycle();
    EXPECT_EQ(counts.queued, 0u) << "round " << round;
    EXPECT_EQ(counts.running, 0u) << "round " << round;
    EXPECT_EQ(counts.failed, 0u) << "round " << round;
    EXPECT_EQ(counts.completed + counts.canceled, 8u) << "round " << round;
    EXPECT_EQ(runs.load(), static_cast<std::uint64_t>(finished.load())) << "every run finished its work function";
    EXPECT_FALSE(revision_went_back.load());
    std::uint64_t completed = 0;
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
      if (d.State(id) == JobState::Completed) ++completed;
    }
    EXPECT_EQ(completed, counts.completed);
    if (cancel_applied) {
      EXPECT_EQ(d.State("e"), JobState::Canceled) << "round " << round;
      EXPECT_EQ(d.State("f"), JobState::Canceled) << "round " << round;
      EXPECT_EQ(d.State("g"), JobState::Canceled) << "round " << round;
    }
    // After a whole cancel the end states depend on timing, so only the other rounds, three in
    // four, can demand that the first graph completed.
    if (!whole_cancel) {
      EXPECT_TRUE(counts.active);
      for (const char* id : {"a", "b", "c", "d", "h"}) {
        EXPECT_EQ(d.State(id), JobState::Completed) << id << " round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::core
