// The job table, admission and memory budget of the managed dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "dispatcher_test_support.h"

namespace ostrel::core {
namespace {

using testing::Job;
using testing::kGeneration;
using testing::kOwner;
using testing::Noop;

// Without a clock the budget is a plain number, set with SetMemoryBudget and not by lease.
ManagedDispatcher Plain(CpuSet workers = {0, 1}, std::optional<std::uint64_t> budget = std::nullopt) {
  return ManagedDispatcher(kOwner, kGeneration, std::move(workers), false, budget, {});
}

// A constructor has no return value, so a refused configuration shows only as active() being
// false. Each call spoils one argument.
TEST(KernelDispatcherTable, InvalidConfigurationIsCanceledFromTheStart) {
  EXPECT_FALSE(ManagedDispatcher("bad owner", 1, {0}, false, std::nullopt, {}).active());
  EXPECT_FALSE(ManagedDispatcher(kOwner, 1, {}, false, std::nullopt, {}).active());
  EXPECT_FALSE(ManagedDispatcher(kOwner, 1, {4096}, false, std::nullopt, {}).active());
  EXPECT_FALSE(ManagedDispatcher(kOwner, 1, {0}, false, std::nullopt, [] { return std::uint64_t{1}; }).active())
      << "a lease clock needs a budget";
  ManagedDispatcher canceled("bad owner", 1, {0}, false, std::nullopt, {});
  EXPECT_FALSE(canceled.Register(0, Job("a"), Noop(), {}));
}

TEST(KernelDispatcherTable, RegisterRefusals) {
  ManagedDispatcher d = Plain();
  // A canceled job stays in the table: its id is still taken and it cannot be depended on, which
  // rows below rely on.
  ASSERT_TRUE(d.Register(0, Job("a"), Noop(), {}));
  ASSERT_TRUE(d.CancelJob(d.Revision(), "a"));

  struct Case {
    const char* name;
    std::uint32_t worker;
    ManagedJob job;
    bool with_work;
    std::vector<std::string> dependencies;
  };
  ManagedJob foreign = Job("x");
  foreign.owner = "someone-else";
  ManagedJob old = Job("x");
  old.generation = kGeneration + 1;
  ManagedJob started = Job("x");
  started.started = 1;
  ManagedJob urgent = Job("x");
  urgent.urgency = 4;
  ManagedJob free_job = Job("x", {0}, 0);
  // The CPU rows are judged against workers 0 and 1: {1} leaves out the job's own worker 0, while
  // {0, 2} holds it but adds 2, which is no worker here.
  const std::vector<Case> cases = {
      {"unknown worker", 5, Job("x"), true, {}},
      {"no work", 0, Job("x"), false, {}},
      {"bad id", 0, Job("x y"), true, {}},
      {"repeated id", 0, Job("a"), true, {}},
      {"other owner", 0, foreign, true, {}},
      {"other generation", 0, old, true, {}},
      {"already started", 0, started, true, {}},
      {"urgency above 3", 0, urgent, true, {}},
      {"zero cost", 0, free_job, true, {}},
      {"cpus lack the worker", 0, Job("x", {1}), true, {}},
      {"cpus outside the workers", 0, Job("x", {0, 2}), true, {}},
      {"no cpus", 0, Job("x", {}), true, {}},
      {"nine dependencies", 0, Job("x"), true, {"a", "a", "a", "a", "a", "a", "a", "a", "a"}},
      {"unknown dependency", 0, Job("x"), true, {"zz"}},
      {"canceled dependency", 0, Job("x"), true, {"a"}},
  };
  const std::uint64_t revision = d.Revision();
  for (const Case& c : cases) {
    EXPECT_FALSE(d.Register(c.worker, c.job, c.with_work ? Noop() : ManagedDispatcher::Work{}, c.dependencies))
        << c.name;
    EXPECT_EQ(d.Revision(), revision) << c.name << ": a refusal changes nothing";
  }

  // b is queued and can be depended on, so only the repetition is refused. The next call reuses
  // the id c, which shows that a refused job does not take its id.
  ASSERT_TRUE(d.Register(0, Job("b"), Noop(), {}));
  EXPECT_FALSE(d.Register(0, Job("c"), Noop(), {"b", "b"})) << "a repeated dependency";
  EXPECT_TRUE(d.Register(0, Job("c"), Noop(), {"b"}));

  // Costs on one worker add up in 64 bits. With max - 5 booked, 6 more would pass the maximum,
  // while 5 lands exactly on it. The refused 6 must not stay in the sum.
  ManagedDispatcher heavy = Plain();
  ASSERT_TRUE(heavy.Register(0, Job("big", {0}, std::numeric_limits<std::uint64_t>::max() - 5), Noop(), {}));
  EXPECT_FALSE(heavy.Register(0, Job("more", {0}, 6), Noop(), {})) << "the worker's load would overflow";
  EXPECT_TRUE(heavy.Register(0, Job("fits", {0}, 5), Noop(), {}));

  ManagedDispatcher budgeted = Plain({0}, 100);
  ManagedJob unknown_memory = Job("m");
  unknown_memory.memory_known = false;
  EXPECT_FALSE(budgeted.Register(0, unknown_memory, Noop(), {}));
}

// Finished jobs keep their places: the limit of eight counts registrations, not jobs still
// waiting. RunNext runs one job to its end before it returns, so all eight are completed when the
// ninth is tried.
TEST(KernelDispatcherTable, NinthRegistrationFailsEvenWhenAllAreFinal) {
  ManagedDispatcher d = Plain({0});
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(d.Register(0, Job(std::string("j") + std::to_string(i)), Noop(), {}));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(d.RunNext(0).has_value());
  EXPECT_EQ(d.Lifecycle().completed, 8u);
  EXPECT_FALSE(d.Register(0, Job("j8"), Noop(), {}));
}

// a, b and c form a chain across both workers, and free stands outside it. Canceling a must take b
// and then c with it, because neither could run any more, and must leave free queued.
TEST(KernelDispatcherTable, CancelJobCascadesWithOneRevisionStep) {
  ManagedDispatcher d = Plain();
  std::atomic<int> destroyed{0};
  // A captured value whose destructor calls back into the dispatcher: it would deadlock if the
  // work function were destroyed with the mutex held.
  struct Probe {
    Probe(ManagedDispatcher* d, std::atomic<int>* destroyed) : d(d), destroyed(destroyed) {}
    Probe(const Probe&) = delete;
    ~Probe() {
      d->Revision();
      ++*destroyed;
    }
    ManagedDispatcher* d;
    std::atomic<int>* destroyed;
  };
  // The shared_ptr lets the work function be copied while there is one Probe for each job, so the
  // count rises once, when the last copy goes.
  const auto work = [&] {
    auto probe = std::make_shared<Probe>(&d, &destroyed);
    return [probe](const WorkContext&) {};
  };
  ASSERT_TRUE(d.Register(0, Job("a"), work(), {}));
  ASSERT_TRUE(d.Register(1, Job("b", {1}), work(), {"a"}));
  ASSERT_TRUE(d.Register(0, Job("c"), work(), {"b"}));
  ASSERT_TRUE(d.Register(1, Job("free", {1}), work(), {}));

  const std::uint64_t before = d.Revision();
  ASSERT_TRUE(d.CancelJob(before, "a"));
  EXPECT_EQ(d.Revision(), before + 1);
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(d.State(id), JobState::Canceled) << id;
  EXPECT_EQ(d.State("free"), JobState::Queued);
  EXPECT_EQ(destroyed.load(), 3) << "canceled work functions are destroyed at once";

  EXPECT_FALSE(d.CancelJob(d.Revision(), "a")) << "already canceled";
  EXPECT_FALSE(d.CancelJob(before, "free")) << "stale revision";
  EXPECT_FALSE(d.CancelJob(d.Revision(), "nobody"));
  ASSERT_TRUE(d.RunNext(1).has_value());
  EXPECT_EQ(d.State("free"), JobState::Completed);
  EXPECT_FALSE(d.CancelJob(d.Revision(), "free")) << "completed";

  const LifecycleCounts counts = d.Lifecycle();
  EXPECT_EQ(counts.canceled, 3u);
  EXPECT_EQ(counts.completed, 1u);
  EXPECT_EQ(counts.queued + counts.running + counts.failed, 0u);
}

TEST(KernelDispatcherTable, ExhaustedRevisionCancelsEverything) {
  ManagedDispatcher d = Plain();
  ASSERT_TRUE(d.Register(0, Job("a"), Noop(), {}));
  ASSERT_TRUE(d.Register(1, Job("b", {1}), Noop(), {}));
  // At the maximum there is no next revision to give. A wrapped counter could match a revision
  // some caller still holds, so the dispatcher gives up its jobs and turns inactive.
  ManagedDispatcherTestAccess::SetRevision(d, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(d.Register(0, Job("c"), Noop(), {}));
  EXPECT_FALSE(d.active());
  EXPECT_EQ(d.State("a"), JobState::Canceled);
  EXPECT_EQ(d.State("b"), JobState::Canceled);
  EXPECT_FALSE(d.RunNext(0).has_value());
  // The revision passed is the current one, so only the inactive state ends this wait; otherwise
  // the test would hang.
  d.WaitForChange(d.Revision());  // returns at once on an inactive dispatcher
}

TEST(KernelDispatcherTable, ReviseQueued) {
  ManagedDispatcher d = Plain();
  ASSERT_TRUE(d.Register(0, Job("a"), Noop(), {}));
  ManagedJob revised = Job("a", {0, 1}, 30);
  revised.priority = 9;
  EXPECT_FALSE(d.ReviseQueued(d.Revision() - 1, revised));
  ManagedJob elsewhere = Job("a", {1});
  EXPECT_FALSE(d.ReviseQueued(d.Revision(), elsewhere)) << "the cpus must hold the job's worker";
  EXPECT_TRUE(d.ReviseQueued(d.Revision(), revised));
  EXPECT_EQ(d.Snapshot().workers[0].jobs.at(0).priority, 9u);
  ASSERT_TRUE(d.RunNext(0));
  EXPECT_FALSE(d.ReviseQueued(d.Revision(), revised)) << "only queued jobs are revised";
}

TEST(KernelDispatcherTable, BudgetModes) {
  std::uint64_t now = 1000;
  ManagedDispatcher leased(kOwner, kGeneration, {0}, false, 0, [&] { return now; });
  ManagedDispatcher plain = Plain({0}, 100);
  EXPECT_FALSE(leased.SetMemoryBudget(leased.Revision(), 10));
  EXPECT_FALSE(plain.SetMemoryBudgetLease(plain.Revision(), MemoryBudgetLease{10, 900, 2000}));
  EXPECT_FALSE(Plain({0}).SetMemoryBudget(1, 10)) << "no budget at construction";
  EXPECT_TRUE(plain.SetMemoryBudget(plain.Revision(), 10));

  struct LeaseCase {
    const char* name;
    MemoryBudgetLease lease;
    bool accepted;
  };
  // The rows run in order on one dispatcher, with the clock at 1000. A lease holds from its start
  // up to but not including its end: 999 to 1001 passes, 950 to 1000 does not. Its start must be
  // later than the last accepted one, and an empty lease does not clear that mark. Refused leases
  // leave no mark: had 1001 been kept, the last row's 999 would fail.
  const std::vector<LeaseCase> cases = {
      {"valid", {100, 900, 2000}, true},
      {"same start as the last accepted", {100, 900, 3000}, false},
      {"empty", {0, 0, 0}, true},
      {"empty again", {0, 0, 0}, true},
      {"older start after empty", {100, 800, 3000}, false},
      {"not yet valid", {100, 1001, 3000}, false},
      {"already expired", {100, 950, 1000}, false},
      {"inverted", {100, 960, 955}, false},
      {"newer", {100, 999, 1001}, true},
  };
  for (const LeaseCase& c : cases) {
    EXPECT_EQ(leased.SetMemoryBudgetLease(leased.Revision(), c.lease), c.accepted) << c.name;
  }
}

// Holds a job in its work function until released, so its memory stays booked.
class Gate {
 public:
  // The work function points at this Gate, so the Gate must outlive the run. It serves one run
  // only, since a promise can be set, and its future taken, just once.
  ManagedDispatcher::Work Work() {
    return [this](const WorkContext&) {
      entered_.set_value();
      release_.get_future().wait();
    };
  }
  void WaitEntered() { entered_future_.wait(); }
  void Release() { release_.set_value(); }

 private:
  std::promise<void> entered_;
  // Members are initialized in declaration order, so entered_ must stay above this line.
  std::future<void> entered_future_ = entered_.get_future();
  std::promise<void> release_;
};

// A job missing from the view is not gone: the snapshot leaves out queued jobs that the memory
// budget does not admit now.
bool Shown(const DispatchView& view, const std::string& id) {
  for (const WorkerQueue& queue : view.workers) {
    for (const ManagedJob& job : queue.jobs) {
      if (job.id == id) return true;
    }
  }
  return false;
}

ManagedJob WithMemory(ManagedJob job, std::uint64_t bytes) {
  job.memory_bytes = bytes;
  return job;
}

TEST(KernelDispatcherTable, MemoryAdmissionAgainstARunningJob) {
  ManagedDispatcher d = Plain({0, 1}, 100);
  Gate gate;
  // Once running, this job books 60 of the 100 bytes and leaves 40: a job of 40 just fits, 41 does
  // not, and one of 0 bytes needs no room.
  ASSERT_TRUE(d.Register(0, WithMemory(Job("big"), 60), gate.Work(), {}));
  ASSERT_TRUE(d.Register(1, WithMemory(Job("fits", {1}), 40), Noop(), {}));
  ASSERT_TRUE(d.Register(1, WithMemory(Job("over", {1}), 41), Noop(), {}));
  ASSERT_TRUE(d.Register(1, WithMemory(Job("none", {1}), 0), Noop(), {}));
  std::thread runner([&] { d.RunNext(0); });
  // Before this point big might still be queued with nothing booked, and the snapshot would depend
  // on thread timing.
  gate.WaitEntered();
  const DispatchView view = d.Snapshot();
  EXPECT_TRUE(Shown(view, "big"));
  EXPECT_TRUE(Shown(view, "fits"));
  EXPECT_FALSE(Shown(view, "over"));
  EXPECT_TRUE(Shown(view, "none"));
  // This must return and not wait for big, as this same thread opens the gate afterwards.
  EXPECT_FALSE(d.RunNext(0).has_value()) << "a worker runs one job at a time";
  gate.Release();
  runner.join();
  EXPECT_TRUE(Shown(d.Snapshot(), "over")) << "the memory is free again once the job is released";
}

TEST(KernelDispatcherTable, BackwardsClockBlocksAdmissionUntilTheNextLease) {
  std::uint64_t now = 1000;
  ManagedDispatcher d(kOwner, kGeneration, {0}, false, 0, [&] { return now; });
  ASSERT_TRUE(d.Register(0, WithMemory(Job("needs"), 10), Noop(), {}));
  ASSERT_TRUE(d.SetMemoryBudgetLease(d.Revision(), MemoryBudgetLease{100, 900, 5000}));
  EXPECT_TRUE(Shown(d.Snapshot(), "needs"));
  now = 999;
  EXPECT_FALSE(Shown(d.Snapshot(), "needs"));
  // 2000 is past the earlier reading of 1000 and inside the lease, yet the job stays out: once the
  // clock has gone back, a newly accepted lease is needed to restore admission.
  now = 2000;
  EXPECT_FALSE(Shown(d.Snapshot(), "needs")) << "the clock fault is sticky";
  ASSERT_TRUE(d.SetMemoryBudgetLease(d.Revision(), MemoryBudgetLease{100, 1500, 5000}));
  EXPECT_TRUE(Shown(d.Snapshot(), "needs"));
  now = 5000;
  EXPECT_FALSE(Shown(d.Snapshot(), "needs")) << "the lease has expired";
}

TEST(KernelDispatcherTable, WaitForChange) {
  ManagedDispatcher d = Plain();
  d.WaitForChange(d.Revision() - 1);  // stale: returns at once
  // The revision is read before the thread starts. Should Register come first, the waiter finds it
  // already changed and returns; should the waiter come first, Register wakes it.
  const std::uint64_t revision = d.Revision();
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    d.WaitForChange(revision);
    woke = true;
  });
  ASSERT_TRUE(d.Register(0, Job("a"), Noop(), {}));
  waiter.join();
  EXPECT_TRUE(woke.load());

  const std::uint64_t later = d.Revision();
  std::thread canceled_waiter([&] { d.WaitForChange(later); });
  d.Cancel();
  canceled_waiter.join();
  d.Cancel();  // harmless twice
  EXPECT_FALSE(d.active());
}

}  // namespace
}  // namespace ostrel::core
