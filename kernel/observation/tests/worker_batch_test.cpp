/*
 * Runs batches of jobs on one worker per CPU and checks the reported status, counts and cleanup.
 * Fake placements stand for binding a worker to its CPU and can fail on entering, while running or
 * on leaving, with shared counters to show how many entered and left. The plain tests register
 * jobs on a dispatcher and hand it to the batch directly. The memory tests go through a
 * coordinator, which must have a snapshot before it can start a memory batch, and a controller
 * that renews the memory lease from a fixture /proc/meminfo while jobs run. In these tests status
 * 0 means finished, 1 refused before any job ran, 2 already canceled and 3 aborted or not cleanly
 * ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "dispatcher_test_support.h"
#include "fixture_tree.h"
#include "ostrel/core/linux_lifecycle.h"
#include "ostrel/core/worker_batch.h"

namespace ostrel::core {
namespace {

using testing::Job;
using testing::kGeneration;
using testing::kOwner;
using testing::Noop;

// The counters are atomic because the placements of several workers share them.
struct PlacementLog {
  std::atomic<int> entered{0};
  std::atomic<int> left{0};
};

// Answers with fixed results. It keeps a reference to the log, so the log has to outlive the batch
// that uses the placement.
struct FakePlacement : WorkerPlacement {
  FakePlacement(PlacementLog& log, bool enter_ok, bool current_ok, bool leave_ok)
      : log(log), enter_ok(enter_ok), current_ok(current_ok), leave_ok(leave_ok) {}
  bool Enter(std::uint32_t) override {
    // Only a successful entry is counted, whereas `left` also counts calls that report failure.
    if (enter_ok) ++log.entered;
    return enter_ok;
  }
  bool Current() override { return current_ok; }
  bool Leave() override {
    ++log.left;
    return leave_ok;
  }
  PlacementLog& log;
  bool enter_ok, current_ok, leave_ok;
};

// Placements that succeed, except as told for one CPU.
WorkerPlacementFactory Placements(PlacementLog& log, std::optional<std::uint32_t> odd_cpu = std::nullopt,
                                  bool enter_ok = false, bool current_ok = true, bool leave_ok = true) {
  // The flags are copied but the log is captured by reference. With only a CPU given, the defaults
  // make that CPU refuse to enter.
  return [&log, odd_cpu, enter_ok, current_ok, leave_ok](std::uint32_t cpu) {
    if (odd_cpu && cpu == *odd_cpu) return std::make_unique<FakePlacement>(log, enter_ok, current_ok, leave_ok);
    return std::make_unique<FakePlacement>(log, true, true, true);
  };
}

std::shared_ptr<ManagedDispatcher> Dispatcher(CpuSet workers = {0, 1, 2, 3}) {
  return std::make_shared<ManagedDispatcher>(kOwner, kGeneration, std::move(workers), false, std::nullopt,
                                             ManagedDispatcher::Clock{});
}

TEST(KernelWorkerBatch, RunsDependentJobsOnEveryWorker) {
  auto d = Dispatcher();
  const CpuSet all = {0, 1, 2, 3};
  std::atomic<int> done{0};
  const auto work = [&](const WorkContext&) { ++done; };
  for (int i = 0; i < 8; ++i) {
    const std::uint32_t worker = static_cast<std::uint32_t>(i % 4);
    std::vector<std::string> deps;
    // Jobs 4 to 7 each wait for the job four places earlier, which is on the same worker: job5
    // follows job1 on worker 1. Each worker thus has a chain of two.
    if (i >= 4) deps.push_back(std::string("job") + std::to_string(i - 4));
    ASSERT_TRUE(d->Register(worker, Job(std::string("job") + std::to_string(i), all), work, deps));
  }
  PlacementLog log;
  // The last argument is an empty clock, yet all eight runs are timed, so timing does not depend
  // on a clock being passed in.
  const WorkerBatchResult r = RunWorkerBatch(ServiceWorker{d}, Placements(log), {});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.placed, 4u);
  EXPECT_EQ(r.completed, 8u);
  EXPECT_EQ(r.ran, 8u);
  EXPECT_EQ(r.ran_completed, 8u);
  EXPECT_EQ(r.timed_runs, 8u);
  EXPECT_TRUE(r.outcomes_known);
  EXPECT_TRUE(r.cpu_time_valid);
  EXPECT_TRUE(r.placements_released);
  EXPECT_EQ(done.load(), 8);
  EXPECT_EQ(log.left.load(), 4);
}

TEST(KernelWorkerBatch, EarlyAnswers) {
  PlacementLog log;
  auto empty = Dispatcher();
  EXPECT_EQ(RunWorkerBatch(ServiceWorker{empty}, Placements(log), {}).status, 0u) << "nothing to do";
  EXPECT_EQ(log.entered.load(), 0) << "no thread was started";

  auto failed = Dispatcher();
  ASSERT_TRUE(failed->Register(0, Job("bad"), [](const WorkContext&) { throw std::runtime_error("x"); }, {}));
  ASSERT_TRUE(failed->Register(1, Job("other", {1}), Noop(), {}));
  // The job throws inside this call, which still returns true, so the failure is already recorded
  // when the batch starts. The batch then answers 3 with the other job canceled.
  ASSERT_TRUE(failed->RunNext(0));
  const WorkerBatchResult aborted = RunWorkerBatch(ServiceWorker{failed}, Placements(log), {});
  EXPECT_EQ(aborted.status, 3u);
  EXPECT_EQ(aborted.failed, 1u);
  EXPECT_EQ(aborted.canceled, 1u);
  EXPECT_FALSE(failed->active());

  auto canceled = Dispatcher();
  ASSERT_TRUE(canceled->Register(0, Job("a"), Noop(), {}));
  canceled->Cancel();
  // An earlier cancel gets its own status, 2, apart from the 3 of a failed job.
  EXPECT_EQ(RunWorkerBatch(ServiceWorker{canceled}, Placements(log), {}).status, 2u);

  auto unplaced = Dispatcher();
  ASSERT_TRUE(unplaced->Register(0, Job("a"), Noop(), {}));
  // An empty factory is refused up front, and the registered job must not stay behind as active
  // work.
  EXPECT_EQ(RunWorkerBatch(ServiceWorker{unplaced}, {}, {}).status, 1u);
  EXPECT_FALSE(unplaced->active());
}

TEST(KernelWorkerBatch, RefusedPlacementStartsNothing) {
  auto d = Dispatcher();
  for (std::uint32_t w = 0; w < 4; ++w) ASSERT_TRUE(d->Register(w, Job(std::string("j") + std::to_string(w), {w}), Noop(), {}));
  PlacementLog log;
  // CPU 2 refuses to enter. The other three are placed, but no job may start until all workers
  // are, so all four jobs end canceled.
  const WorkerBatchResult r = RunWorkerBatch(ServiceWorker{d}, Placements(log, 2, false), {});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.placed, 3u);
  EXPECT_EQ(r.ran, 0u);
  EXPECT_EQ(r.completed, 0u);
  EXPECT_EQ(r.canceled, 4u);
  EXPECT_FALSE(d->active());
  EXPECT_EQ(log.left.load(), 4) << "every placement leaves, entered or not";
}

TEST(KernelWorkerBatch, PlacementThatCannotBeMadeStartsNothing) {
  struct MakeCase {
    const char* name;
    bool throws;
  };
  for (const MakeCase c : {MakeCase{"no placement", false}, MakeCase{"placement throws", true}}) {
    auto d = Dispatcher();
    for (std::uint32_t w = 0; w < 4; ++w) {
      ASSERT_TRUE(d->Register(w, Job(std::string("j") + std::to_string(w), {w}), Noop(), {}));
    }
    PlacementLog log;
    // The return type is spelled out because the branches return a null pointer and a
    // FakePlacement, from which no common type could be deduced.
    const WorkerPlacementFactory placements = [&log, c](std::uint32_t cpu) -> std::unique_ptr<WorkerPlacement> {
      if (cpu == 1 && c.throws) throw std::runtime_error("placement");
      if (cpu == 1) return nullptr;
      return std::make_unique<FakePlacement>(log, true, true, true);
    };
    // A factory that throws and one that returns null must have the same outcome. CPU 1 never gets
    // a placement object, so only three leave, against four in the test above where the refusing
    // placement did exist.
    const WorkerBatchResult r = RunWorkerBatch(ServiceWorker{d}, placements, {});
    EXPECT_EQ(r.status, 1u) << c.name;
    EXPECT_EQ(r.placed, 3u) << c.name;
    EXPECT_EQ(r.ran, 0u) << c.name;
    EXPECT_EQ(r.canceled, 4u) << c.name;
    EXPECT_TRUE(r.placements_released) << c.name;
    EXPECT_EQ(log.left.load(), 3) << c.name << ": the three made placements leave";
  }
}

TEST(KernelWorkerBatch, ThrowingJobAbortsTheBatch) {
  auto d = Dispatcher({0, 1});
  std::atomic<bool> release{false};
  // The throw is the only thing that ends this batch: b-long waits for the cancel flag and
  // c-queued sits behind it on worker 1. If a failing job did not cancel the others, the test
  // would hang instead of failing.
  ASSERT_TRUE(d->Register(0, Job("a-throws", {0}),
                          [&](const WorkContext&) {
                            // Set before the throw, since nothing after it would run.
                            release = true;
                            throw std::runtime_error("boom");
                          },
                          {}));
  ASSERT_TRUE(d->Register(1, Job("b-long", {1}),
                          [&](const WorkContext& context) {
                            while (!release.load() && !context.canceled->load()) std::this_thread::yield();
                            while (!context.canceled->load()) std::this_thread::yield();
                          },
                          {}));
  ASSERT_TRUE(d->Register(1, Job("c-queued", {1}), Noop(), {}));
  PlacementLog log;
  const WorkerBatchResult r = RunWorkerBatch(ServiceWorker{d}, Placements(log), {});
  EXPECT_EQ(r.status, 3u);
  EXPECT_EQ(r.ran_failed, 1u);
  EXPECT_EQ(r.failed, 1u);
  EXPECT_EQ(d->State("c-queued"), JobState::Canceled);
  // A body that returns without an exception after the cancel counts as canceled, not as
  // completed.
  EXPECT_EQ(d->State("b-long"), JobState::Canceled) << "the running job saw the cancel and returned";
}

TEST(KernelWorkerBatch, LostPlacementAndFailedLeave) {
  auto lost = Dispatcher({0, 1});
  ASSERT_TRUE(lost->Register(0, Job("a"), Noop(), {}));
  PlacementLog log;
  // Worker 0 enters but then reports that its placement is no longer current, which aborts the
  // batch with 3 and not with the 1 of a refused entry.
  EXPECT_EQ(RunWorkerBatch(ServiceWorker{lost}, Placements(log, 0, true, false), {}).status, 3u);
  EXPECT_FALSE(lost->active());

  auto stuck = Dispatcher({0, 1});
  ASSERT_TRUE(stuck->Register(0, Job("a"), Noop(), {}));
  // Worker 1 fails to leave although the only job is registered on worker 0. A placement that may
  // still be in force spoils the whole result, whichever worker it belongs to.
  const WorkerBatchResult r = RunWorkerBatch(ServiceWorker{stuck}, Placements(log, 1, true, true, false), {});
  EXPECT_EQ(r.status, 3u);
  EXPECT_FALSE(r.placements_released);
}

TEST(KernelWorkerBatch, BackwardsCpuClockOnlyClearsTheTiming) {
  auto d = Dispatcher({0});
  ASSERT_TRUE(d->Register(0, Job("a"), Noop(), {}));
  std::atomic<std::uint64_t> reading{1000};
  PlacementLog log;
  const WorkerBatchResult r = RunWorkerBatch(ServiceWorker{d}, Placements(log), [&]() -> std::optional<std::uint64_t> {
    // Successive readings are 1000, 990, 980 and so on. Unsigned subtraction of a later reading
    // from an earlier start would wrap to a huge time, so such a run is left out of the timing
    // while its job still counts as run.
    return reading.fetch_sub(10);
  });
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.ran, 1u);
  EXPECT_FALSE(r.cpu_time_valid);
  EXPECT_EQ(r.timed_runs, 0u);
  EXPECT_TRUE(ReadWorkerThreadCpuNs().has_value());
}

constexpr const char* kBootId = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6";

// A coordinator with a valid snapshot over CPUs 0 and 1 and a memory batch started on it.
class MemoryBatchFixture : public ::testing::Test {
 protected:
  // The order matters: the coordinator must have observed both samples before it is asked for a
  // memory batch.
  void SetUp() override {
    tree.Write("proc/sys/kernel/random/boot_id", std::string(kBootId) + "\n");
    tree.Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 4000000 kB\n");
    // The two samples are 250 ms apart. Between them each CPU gains 10 user and 30 idle ticks, so
    // it was busy for 10 of 40 ticks, or 25 percent.
    for (std::uint64_t i = 1; i <= 2; ++i) {
      RawSample s;
      s.boot_id = kBootId;
      s.generation = 1;
      s.monotonic_ns = i * 250'000'000;
      s.online_cpus = s.allowed_cpus = {0, 1};
      for (std::uint32_t cpu : {0u, 1u}) s.ticks[cpu] = CpuTicks{i * 10, 0, 0, i * 30, 0, 0, 0, 0, 0, 0};
      coordinator.Observe(s);
    }
    // A refused start becomes 0, which the assertion below catches. A fatal failure here also
    // stops the test body from running, so `batch` and `dispatcher` are set in every body that
    // runs.
    batch = coordinator.StartMemoryBatch(&MemoryBudgetMonotonicNs).value_or(0);
    ASSERT_NE(batch, 0u);
    dispatcher = coordinator.Worker(batch)->dispatcher;
  }

  // The budget is capped at 1 GiB with 1 MiB held in reserve; a capture may take 1 s and a lease
  // lasts 10 s.
  LinuxMemoryBudgetPolicy Policy() {
    LinuxMemoryBudgetPolicy policy;
    policy.max_budget_bytes = 1ull << 30;
    policy.reserve_bytes = 1ull << 20;
    policy.max_capture_ns = 1'000'000'000;
    policy.lease_ns = 10'000'000'000;
    return policy;
  }

  // The owner matches the name given to the coordinator and the generation matches the samples.
  // Its 48 bytes equal the minimum budget that most tests pass, so any accepted budget has room
  // for one such job.
  ManagedJob MemoryJob(std::string id, std::uint32_t worker) {
    ManagedJob job = Job(std::move(id), {worker});
    job.owner = "ostrel-native-observation";
    job.generation = 1;
    job.memory_bytes = 48;
    return job;
  }

  testing::FixtureTree tree;
  ServiceCoordinator coordinator{"ostrel-native-observation", PolicyConfig{250'000'000, 4, 3, 10.0, 5.0, 8, 8, false},
                                 ClientContract{1, 0, {AdapterOperation::Observe}}};
  std::uint64_t batch = 0;
  std::shared_ptr<ManagedDispatcher> dispatcher;
  PlacementLog log;
};

TEST_F(MemoryBatchFixture, ZeroMinimumBudgetCancels) {
  ASSERT_TRUE(coordinator.Register(batch, 0, MemoryJob("a", 0), Noop(), {}));
  LinuxMemoryBudgetController controller(kBootId, Policy(), MakeLinuxMemoryBudgetReader(tree.root()),
                                         &MemoryBudgetMonotonicNs, {});
  // The 0 is the minimum budget; the refresh period of 1 ms after it is shorter than the ones used
  // by the batches that succeed.
  const WorkerBatchResult r = RunMemoryWorkerBatch(coordinator, batch, controller, 0, 1'000'000, Placements(log));
  EXPECT_EQ(r.status, 1u);
  EXPECT_FALSE(dispatcher->active());
}

TEST_F(MemoryBatchFixture, UnsupportedRefreshPeriodCancels) {
  ASSERT_TRUE(coordinator.Register(batch, 0, MemoryJob("a", 0), Noop(), {}));
  LinuxMemoryBudgetController controller(kBootId, Policy(), MakeLinuxMemoryBudgetReader(tree.root()),
                                         &MemoryBudgetMonotonicNs, {});
  // A period of 9 s is shorter than the 10 s lease and is still refused, so being below the lease
  // time is not enough.
  EXPECT_EQ(RunMemoryWorkerBatch(coordinator, batch, controller, 48, 9'000'000'000, Placements(log)).status, 1u);
}

TEST_F(MemoryBatchFixture, LeaseRefusedOnceThenAcceptedKeepsRunning) {
  std::atomic<int> meminfo_reads{0};
  // The job holds the batch open until the refresher has read /proc/meminfo four times, so the
  // revision stays still around the refused and the retried lease.
  ASSERT_TRUE(coordinator.Register(batch, 0, MemoryJob("a-blocks", 0),
                                   [&](const WorkContext& context) {
                                     // The cancel flag is checked as well, so that a batch that
                                     // gives up early does not leave this job spinning forever.
                                     while (meminfo_reads.load() < 4 && !context.canceled->load()) {
                                       std::this_thread::yield();
                                     }
                                   },
                                   {}));
  int bumps = 0;
  auto local = MakeLinuxMemoryBudgetReader(tree.root());
  LinuxMemoryBudgetController controller(
      kBootId, Policy(),
      [&](LinuxMemoryBudgetFile file, std::uint64_t limit) {
        // The file is tested first so that only /proc/meminfo readings are counted, and the
        // equality lets the block run once, on the second of them.
        if (file == LinuxMemoryBudgetFile::MemInfo && ++meminfo_reads == 2) {
          // The revision moves on between the refresher's read of it and its lease: the lease
          // is refused once and retried with the fresh revision.
          for (int i = 0; i < 100000 && dispatcher->State("a-blocks") != JobState::Running; ++i) {
            std::this_thread::yield();
          }
          const std::uint64_t now = MemoryBudgetMonotonicNs();
          // The lease of 1 MiB easily covers the 48-byte job and lasts 10 s, so the job can go on
          // while the refresher's own lease is refused.
          if (dispatcher->SetMemoryBudgetLease(dispatcher->Revision(),
                                               MemoryBudgetLease{1ull << 20, now, now + 10'000'000'000})) {
            ++bumps;
          }
        }
        return local(file, limit);
      },
      &MemoryBudgetMonotonicNs, {});
  const WorkerBatchResult r = RunMemoryWorkerBatch(coordinator, batch, controller, 48, 2'000'000, Placements(log));
  // Exactly one lease was slipped in; without it the run would pass without having tried a
  // refusal.
  EXPECT_EQ(bumps, 1);
  EXPECT_GE(meminfo_reads.load(), 4);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.completed, 1u);
  EXPECT_EQ(dispatcher->State("a-blocks"), JobState::Completed);
}

// The longest refresh period the controller accepts (2^63 - 1 ns) is waited for without
// overflowing the clock; the batch finishes long before it.
TEST_F(MemoryBatchFixture, LongestRefreshPeriod) {
  ASSERT_TRUE(coordinator.Register(batch, 0, MemoryJob("a", 0), Noop(), {}));
  LinuxMemoryBudgetPolicy policy = Policy();
  // This is 2^63 + 2^62 ns, which leaves 2^62 ns, about 146 years, before a clock reading plus the
  // lease would pass 64 bits.
  policy.lease_ns = (1ull << 63) + (1ull << 62);
  LinuxMemoryBudgetController controller(kBootId, policy, MakeLinuxMemoryBudgetReader(tree.root()),
                                         &MemoryBudgetMonotonicNs, {});
  // Adding any positive clock reading to this period passes the signed 64-bit maximum, so a
  // deadline cannot be formed by a plain signed addition.
  const std::uint64_t longest = (1ull << 63) - 1;
  ASSERT_TRUE(controller.SupportsRefreshPeriod(longest));
  const WorkerBatchResult r = RunMemoryWorkerBatch(coordinator, batch, controller, 48, longest, Placements(log));
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.completed, 1u);
}

TEST_F(MemoryBatchFixture, BudgetBelowTheMinimumCancels) {
  // 1024 kB is 1,048,576 bytes, exactly the reserve in Policy(), so nothing is left towards the
  // minimum of 48. The file is rewritten before the batch makes its first reading.
  tree.Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 1024 kB\n");
  ASSERT_TRUE(coordinator.Register(batch, 0, MemoryJob("a", 0), Noop(), {}));
  LinuxMemoryBudgetController controller(kBootId, Policy(), MakeLinuxMemoryBudgetReader(tree.root()),
                                         &MemoryBudgetMonotonicNs, {});
  EXPECT_EQ(RunMemoryWorkerBatch(coordinator, batch, controller, 48, 2'000'000, Placements(log)).status, 1u);
  EXPECT_FALSE(dispatcher->active());
}

}  // namespace
}  // namespace ostrel::core
