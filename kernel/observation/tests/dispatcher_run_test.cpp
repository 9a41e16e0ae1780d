// Ranking, run selection, work stealing, the queue view and move application.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "dispatcher_test_support.h"

namespace ostrel::core {
namespace {

using testing::Job;
using testing::kGeneration;
using testing::kOwner;
using testing::Noop;

// Dependencies name jobs listed earlier in the same case, since the jobs are registered in list
// order.
struct RankJob {
  std::string id;
  std::uint32_t urgency;
  std::uint64_t deadline;
  std::uint64_t priority;
  std::vector<std::string> dependencies;
};

struct RankCase {
  const char* name;
  std::vector<RankJob> jobs;
  std::vector<std::string> order;
};

TEST(KernelDispatcherRanking, RunOrderTable) {
  // In the first row "x" takes over urgency 0 from "y", which waits on it, and so runs before "z";
  // with its own 3 it would come after the 1 of "z". Smaller urgency numbers run first, and
  // deadline 0 means none. In the two-job rows the winner is registered second, so registration
  // order cannot explain the result.
  const std::vector<RankCase> cases = {
      {"urgency inherited along a dependency",
       {{"x", 3, 0, 0, {}}, {"y", 0, 0, 0, {"x"}}, {"z", 1, 0, 0, {}}},
       {"x", "y", "z"}},
      {"inherited through a chain",
       {{"p", 3, 0, 0, {}}, {"q", 3, 0, 0, {"p"}}, {"r", 0, 0, 0, {"q"}}, {"s", 1, 0, 0, {}}},
       {"p", "q", "r", "s"}},
      {"a deadline beats none", {{"a", 1, 0, 0, {}}, {"b", 1, 500, 0, {}}}, {"b", "a"}},
      {"the earlier deadline first", {{"a", 1, 500, 0, {}}, {"b", 1, 400, 0, {}}}, {"b", "a"}},
      {"urgency before deadline", {{"a", 2, 1, 0, {}}, {"b", 1, 0, 0, {}}}, {"b", "a"}},
      {"larger priority first", {{"a", 1, 0, 1, {}}, {"b", 1, 0, 2, {}}}, {"b", "a"}},
      {"byte-wise smaller id", {{"job2", 1, 0, 0, {}}, {"job1", 1, 0, 0, {}}}, {"job1", "job2"}},
      {"a prefix runs first", {{"abc", 1, 0, 0, {}}, {"ab", 1, 0, 0, {}}}, {"ab", "abc"}},
      {"upper case sorts before lower case", {{"a", 1, 0, 0, {}}, {"B", 1, 0, 0, {}}}, {"B", "a"}},
  };
  for (const RankCase& c : cases) {
    ManagedDispatcher d(kOwner, kGeneration, {0}, false, std::nullopt, {});
    for (const RankJob& r : c.jobs) {
      ManagedJob job = Job(r.id);
      job.urgency = r.urgency;
      job.deadline = r.deadline;
      job.priority = r.priority;
      ASSERT_TRUE(d.Register(0, job, Noop(), r.dependencies)) << c.name << " " << r.id;
    }
    std::vector<std::string> order;
    // RunNext runs the job on this thread and returns once it has ended, so the ids are collected
    // in run order. An empty answer ends the loop.
    while (auto outcome = d.RunNext(0)) {
      EXPECT_EQ(outcome->state, JobState::Completed);
      order.push_back(outcome->id);
    }
    EXPECT_EQ(order, c.order) << c.name;
  }
}

TEST(KernelDispatcherRanking, ViewShowsInheritedRank) {
  ManagedDispatcher d(kOwner, kGeneration, {0}, false, std::nullopt, {});
  ManagedJob slow = Job("slow");
  slow.urgency = 3;
  ManagedJob urgent = Job("urgent");
  urgent.deadline = 40;
  ASSERT_TRUE(d.Register(0, slow, Noop(), {}));
  ASSERT_TRUE(d.Register(0, urgent, Noop(), {"slow"}));
  // The view gives "slow" the urgency 0 and deadline 40 of the job that waits on it, not its own
  // urgency 3, so a reader of the view ranks it as the dispatcher does.
  const DispatchView view = d.Snapshot();
  ASSERT_EQ(view.workers.size(), 1u);
  ASSERT_EQ(view.workers[0].jobs.size(), 1u) << "a job waiting on a dependency is not shown";
  EXPECT_EQ(view.workers[0].jobs[0].urgency, 0u);
  EXPECT_EQ(view.workers[0].jobs[0].deadline, 40u);
  EXPECT_EQ(view.workers[0].owner, kOwner);
  EXPECT_EQ(view.revision, d.Revision());
}

struct StealCase {
  const char* name;
  bool stealing;
  CpuSet cpus;
  std::uint64_t move_cost;
  bool taken;
};

TEST(KernelDispatcherRun, IdleWorkerTakesOverWork) {
  // The work ahead of "second" on worker 1 is "first" at cost 10. Move cost 9 leaves a gain of 1
  // and the job is taken; at 10 nothing is gained. Since 9 is more than the job's own cost of 5,
  // the move cost is weighed against the work ahead and not against the job itself.
  const std::vector<StealCase> cases = {
      {"enough work ahead", true, {0, 1}, 9, true},
      {"stealing off", false, {0, 1}, 9, false},
      {"job not allowed on the idle worker", true, {1}, 9, false},
      {"work ahead equals the move cost", true, {0, 1}, 10, false},
  };
  for (const StealCase& c : cases) {
    ManagedDispatcher d(kOwner, kGeneration, {0, 1}, c.stealing, std::nullopt, {});
    // Worker 0's own job waits on a job of worker 1, so worker 0 has nothing ready.
    ASSERT_TRUE(d.Register(1, Job("first", {1}, 10), Noop(), {}));
    ManagedJob movable = Job("second", c.cpus, 5);
    movable.move_cost = c.move_cost;
    // 99 is no worker, so the check below also proves that the job found itself in a snapshot
    // taken during its own run.
    std::uint32_t seen_on = 99;
    ASSERT_TRUE(d.Register(1, movable,
                           [&](const WorkContext&) {
                             for (const WorkerQueue& q : d.Snapshot().workers) {
                               for (const ManagedJob& j : q.jobs) {
                                 if (j.id == "second" && j.started == 1) seen_on = q.worker;
                               }
                             }
                           },
                           {}));
    ASSERT_TRUE(d.Register(0, Job("waiting", {0}, 1), Noop(), {"first"}));
    const auto outcome = d.RunNext(0);
    EXPECT_EQ(outcome.has_value(), c.taken) << c.name;
    if (outcome) {
      EXPECT_EQ(outcome->id, "second") << c.name;
      EXPECT_EQ(seen_on, 0u) << c.name << ": a job taken over belongs to the idle worker";
    }
  }
}

// Two jobs an idle worker could take over: "x" behind a job of worker 1, "y" behind a job of
// worker 2. The gain of each is the cost of the job ahead of it (move costs are 0). Rank comes
// first, then priority, then gain, then the id.
TEST(KernelDispatcherRun, TakeOverOrder) {
  struct Candidate {
    std::uint32_t urgency;
    std::uint64_t priority;
    std::uint64_t ahead;
  };
  struct OrderCase {
    const char* name;
    Candidate x, y;
    const char* taken;
  };
  // In the first three rows the loser would win by a lower rule: in the first, "x" has a gain of
  // 100 against 5 and the smaller id, but urgency 2 against 1.
  const std::vector<OrderCase> cases = {
      {"the more urgent job before the larger gain", {2, 0, 100}, {1, 0, 5}, "y"},
      {"the larger priority before the larger gain", {1, 0, 100}, {1, 1, 5}, "y"},
      {"the larger gain before the smaller id", {1, 0, 5}, {1, 0, 100}, "y"},
      {"the smaller id on a full tie", {1, 0, 50}, {1, 0, 50}, "x"},
  };
  for (const OrderCase& c : cases) {
    ManagedDispatcher d(kOwner, kGeneration, {0, 1, 2}, true, std::nullopt, {});
    // The jobs ahead are of urgency 0 and priority 2, so they precede the candidates.
    const auto lead = [](std::string id, std::uint32_t worker, std::uint64_t cost) {
      // A lead is allowed on its own worker only, so worker 0 cannot take it and has to choose
      // between the candidates.
      ManagedJob job = Job(std::move(id), {worker}, cost);
      job.priority = 2;
      return job;
    };
    const auto candidate = [](std::string id, std::uint32_t worker, const Candidate& values) {
      ManagedJob job = Job(std::move(id), {0, worker}, 10);
      job.urgency = values.urgency;
      job.priority = values.priority;
      return job;
    };
    ASSERT_TRUE(d.Register(1, lead("lead1", 1, c.x.ahead), Noop(), {}));
    ASSERT_TRUE(d.Register(2, lead("lead2", 2, c.y.ahead), Noop(), {}));
    ASSERT_TRUE(d.Register(1, candidate("x", 1, c.x), Noop(), {}));
    ASSERT_TRUE(d.Register(2, candidate("y", 2, c.y), Noop(), {}));
    // This leaves worker 0 with a job that is not ready. At urgency 3 it has nothing to pass on to
    // "lead1", which is at 0 already.
    ManagedJob waiting = Job("w", {0}, 1);
    waiting.urgency = 3;
    ASSERT_TRUE(d.Register(0, waiting, Noop(), {"lead1"}));
    const auto outcome = d.RunNext(0);
    ASSERT_TRUE(outcome.has_value()) << c.name;
    EXPECT_EQ(outcome->id, c.taken) << c.name;
  }
}

TEST(KernelDispatcherRun, OutcomesOfWorkFunctions) {
  ManagedDispatcher d(kOwner, kGeneration, {0}, false, std::nullopt, {});
  // The prefixes fix the run order, as jobs equal in all else run by id. An exception thrown by
  // the work function becomes the state Failed and does not leave RunNext.
  ASSERT_TRUE(d.Register(0, Job("a-throws"), [](const WorkContext&) { throw std::runtime_error("boom"); }, {}));
  bool saw_flag = false;
  ASSERT_TRUE(d.Register(0, Job("b-canceled"),
                         [&](const WorkContext& context) {
                           // The job cancels itself while it runs: the flag is visible at once,
                           // and the job ends as Canceled although its function returns normally.
                           EXPECT_TRUE(d.CancelJob(d.Revision(), "b-canceled"));
                           saw_flag = context.canceled->load();
                         },
                         {}));
  const std::uint64_t before = d.Revision();
  const auto failed = d.RunNext(0);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->id, "a-throws");
  EXPECT_EQ(failed->state, JobState::Failed);
  EXPECT_EQ(d.Revision(), before + 2) << "a run advances the revision at its start and after its release";
  const auto canceled = d.RunNext(0);
  ASSERT_TRUE(canceled);
  EXPECT_EQ(canceled->state, JobState::Canceled);
  EXPECT_TRUE(saw_flag);
  EXPECT_FALSE(d.RunNext(0).has_value());
  EXPECT_FALSE(d.RunNext(3).has_value()) << "not a worker";
}

// Work functions run with the mutex released, so a job can look at its own worker while it
// runs: the worker is busy, and a flagged or finished job cannot be canceled again.
TEST(KernelDispatcherRun, BusyWorkerAndFinishedJobs) {
  ManagedDispatcher d(kOwner, kGeneration, {0}, false, std::nullopt, {});
  // The results are carried out of the work function and checked afterwards. Both flags start at
  // the opposite of the expected value, so each check depends on the call having set it.
  std::optional<ManagedDispatcher::RunOutcome> nested;
  bool first_cancel = false;
  bool second_cancel = true;
  ASSERT_TRUE(d.Register(0, Job("a-runs"),
                         [&](const WorkContext&) {
                           // "b-waits" is queued and ready at this point, so the empty answer
                           // comes from the busy worker and not from a lack of work.
                           nested = d.RunNext(0);
                           first_cancel = d.CancelJob(d.Revision(), "a-runs");
                           second_cancel = d.CancelJob(d.Revision(), "a-runs");
                         },
                         {}));
  ASSERT_TRUE(d.Register(0, Job("b-waits"), Noop(), {}));
  ASSERT_TRUE(d.Register(0, Job("c-throws"), [](const WorkContext&) { throw std::runtime_error("boom"); }, {}));

  const auto ran = d.RunNext(0);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ran->id, "a-runs");
  EXPECT_FALSE(nested.has_value()) << "a worker with a running job answers empty at once";
  EXPECT_TRUE(first_cancel) << "a running job can be flagged once";
  EXPECT_FALSE(second_cancel) << "an already flagged job";
  EXPECT_EQ(ran->state, JobState::Canceled);
  EXPECT_EQ(d.State("b-waits"), JobState::Queued) << "flagging a running job cancels nothing queued";

  // Runs "b-waits" to its end, so the loop below meets one canceled, one completed and one failed
  // job.
  ASSERT_TRUE(d.RunNext(0));
  const auto failed = d.RunNext(0);
  ASSERT_TRUE(failed);
  ASSERT_EQ(failed->state, JobState::Failed);
  for (const char* id : {"a-runs", "b-waits", "c-throws"}) {
    EXPECT_FALSE(d.CancelJob(d.Revision(), id)) << id << " is final";
  }
}

TEST(KernelDispatcherRun, SnapshotOfInactiveDispatcherShowsOnlyRunningJobs) {
  ManagedDispatcher d(kOwner, kGeneration, {0, 1}, false, std::nullopt, {});
  // The two promises hold the job in the middle of its run. The test waits for "entered" so that
  // the cancel is certain to meet a running job, and the job waits for "release" until the view
  // has been read.
  std::promise<void> entered;
  std::promise<void> release;
  auto release_future = release.get_future().share();
  bool flagged = false;
  ASSERT_TRUE(d.Register(0, Job("running"),
                         [&](const WorkContext& context) {
                           entered.set_value();
                           release_future.wait();
                           flagged = context.canceled->load();
                         },
                         {}));
  ASSERT_TRUE(d.Register(1, Job("queued", {1}), Noop(), {}));
  std::optional<ManagedDispatcher::RunOutcome> outcome;
  std::thread worker([&] { outcome = d.RunNext(0); });
  entered.get_future().wait();
  d.Cancel();
  // The cancel leaves both worker entries in the view. The queued job is gone from the list of
  // worker 1, while the running one stays listed because its function has not returned.
  const DispatchView view = d.Snapshot();
  ASSERT_EQ(view.workers.size(), 2u);
  ASSERT_EQ(view.workers[0].jobs.size(), 1u);
  EXPECT_EQ(view.workers[0].jobs[0].started, 1u);
  EXPECT_TRUE(view.workers[1].jobs.empty());
  EXPECT_EQ(d.Lifecycle().running, 1u);
  release.set_value();
  // The worker thread writes outcome without a lock, so it may be read only after the join.
  worker.join();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->state, JobState::Canceled) << "a job that returns after the cancel is canceled";
  EXPECT_TRUE(flagged);
}

// Snapshot and decision start out in full agreement: the same sequence and generation, an allowed
// set equal to the dispatcher's workers, and an online set that contains them and may be larger.
// The move would be accepted as it stands, so a test can break one condition at a time.
class ApplyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.Register(0, Job("move-me", {0, 1}), Noop(), {}));
    snapshot.valid = true;
    snapshot.boot_id = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6";
    snapshot.sequence = 5;
    snapshot.generation = kGeneration;
    snapshot.online_cpus = {0, 1, 2};
    snapshot.allowed_cpus = {0, 1};
    decision = MoveDecision{"move-me", kOwner, kGeneration, 0, 1, 5, kMoveReason};
  }

  ManagedDispatcher d{kOwner, kGeneration, {0, 1}, false, std::nullopt, {}};
  ActivitySnapshot snapshot;
  MoveDecision decision;
};

TEST_F(ApplyFixture, RefusesEveryBrokenCondition) {
  struct Case {
    const char* name;
    std::function<void(MoveDecision&, ActivitySnapshot&)> change;
  };
  // Some rows change two values to keep a second condition intact: sequence 0 is set on both sides
  // so that they still match, and the wrong source comes with a swapped target so that the two
  // workers still differ.
  const std::vector<Case> cases = {
      {"invalid snapshot", [](MoveDecision&, ActivitySnapshot& s) { s.valid = false; }},
      {"boot id breaks the identifier rule", [](MoveDecision&, ActivitySnapshot& s) { s.boot_id = "a b"; }},
      {"empty boot id", [](MoveDecision&, ActivitySnapshot& s) { s.boot_id.clear(); }},
      {"sequence 0", [](MoveDecision& m, ActivitySnapshot& s) { s.sequence = m.sequence = 0; }},
      {"sequences differ", [](MoveDecision& m, ActivitySnapshot&) { m.sequence = 6; }},
      {"other generation", [](MoveDecision&, ActivitySnapshot& s) { s.generation = 8; }},
      {"allowed set differs from workers", [](MoveDecision&, ActivitySnapshot& s) { s.allowed_cpus = {0, 1, 2}; }},
      {"workers not online", [](MoveDecision&, ActivitySnapshot& s) { s.online_cpus = {0}; s.allowed_cpus = {0, 1}; }},
      {"other owner", [](MoveDecision& m, ActivitySnapshot&) { m.owner = "other"; }},
      {"same worker", [](MoveDecision& m, ActivitySnapshot&) { m.to_worker = 0; }},
      {"other reason", [](MoveDecision& m, ActivitySnapshot&) { m.reason = "because"; }},
      {"unknown job", [](MoveDecision& m, ActivitySnapshot&) { m.job = "ghost"; }},
      {"wrong source worker", [](MoveDecision& m, ActivitySnapshot&) { m.from_worker = 1; m.to_worker = 0; }},
  };
  for (const Case& c : cases) {
    // Each case works on fresh copies. The refusals must also leave the dispatcher as it was,
    // since the unchanged decision is accepted after the loop.
    MoveDecision m = decision;
    ActivitySnapshot s = snapshot;
    c.change(m, s);
    EXPECT_FALSE(d.Apply(m, d.Revision(), s)) << c.name;
  }
  EXPECT_FALSE(d.Apply(decision, d.Revision() - 1, snapshot)) << "stale view";
  const std::uint64_t revision = d.Revision();
  ASSERT_TRUE(d.Apply(decision, revision, snapshot));
  EXPECT_EQ(d.Revision(), revision + 1);
  EXPECT_EQ(d.Snapshot().workers[1].jobs.at(0).id, "move-me");

  // One sequence serves one applied move, so the way back is refused while it carries 5. Decision
  // and snapshot are raised to 6 together because the two have to agree.
  MoveDecision back = decision;
  back.from_worker = 1;
  back.to_worker = 0;
  EXPECT_FALSE(d.Apply(back, d.Revision(), snapshot)) << "the sequence of the last applied move";
  back.sequence = snapshot.sequence = 6;
  EXPECT_TRUE(d.Apply(back, d.Revision(), snapshot));
}

TEST_F(ApplyFixture, JobMustBeQueuedReadyAndAllowedOnTheTarget) {
  ASSERT_TRUE(d.Register(0, Job("pinned"), Noop(), {}));
  // This job is queued and ready on worker 0 but not allowed on worker 1. No move has been applied
  // yet, so the fixture's sequence 5 is still usable and not the cause of the refusal.
  MoveDecision pinned = decision;
  pinned.job = "pinned";
  EXPECT_FALSE(d.Apply(pinned, d.Revision(), snapshot));

  ASSERT_TRUE(d.Register(0, Job("waits", {0, 1}), Noop(), {"pinned"}));
  // "waits" may run on both workers; its unfinished dependency on "pinned" is what stands against
  // the move.
  MoveDecision waits = decision;
  waits.job = "waits";
  EXPECT_FALSE(d.Apply(waits, d.Revision(), snapshot)) << "not ready";
}

}  // namespace
}  // namespace ostrel::core
