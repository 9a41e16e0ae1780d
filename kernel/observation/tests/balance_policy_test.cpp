/*
 * Feeds BalancePolicy synthetic activity samples and checks the reason, status and move it answers
 * with. A Driver owns one policy and the clock that stamps its samples, so consecutive Feed calls
 * form one unbroken run. The first three samples of a run answer "warming" and a plan needs three
 * averages in a row above the threshold, so a move comes at the sixth sample at the earliest; many
 * loops below count to that number. A plan stays pending until Acknowledge or the next new sample
 * settles it, so the order of these calls matters.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ostrel/core/balance_policy.h"

namespace ostrel::core {
namespace {

constexpr const char* kName = "ostrel-balance";
constexpr std::uint64_t kQuarter = 250'000'000;
constexpr std::uint64_t kEighth = 125'000'000;

// The tests rest on these values: averages over four samples, three averages above 10 points to
// arm, and 5 points as the band that counts as balanced. A change here shifts the expected reasons
// below.
PolicyConfig Supported() { return PolicyConfig{250'000'000, 4, 3, 10.0, 5.0, 8, 8, true}; }

ManagedJob PolicyJob(std::string id, CpuSet cpus, std::uint64_t cost = 10, std::uint64_t move_cost = 1) {
  ManagedJob job;
  job.id = std::move(id);
  job.owner = kName;
  job.generation = 1;
  job.cost = cost;
  job.move_cost = move_cost;
  job.cpus = std::move(cpus);
  return job;
}

// Feeds contiguous samples of a fixed CPU set to one policy.
class Driver {
 public:
  explicit Driver(CpuSet cpus, std::uint64_t interval = kQuarter, PolicyConfig config = Supported())
      : cpus_(std::move(cpus)), interval_(interval), policy_(kName, config) {}

  // One sample with the given useful percentage per CPU (in CPU order), the rest idle.
  ActivitySnapshot Next(const std::vector<double>& useful) {
    // Sequence and clock advance together, the clock by exactly one interval. The policy accepts
    // only such a step as a continuation, so a sample built here but not observed leaves a gap
    // before the next.
    ++sequence_;
    monotonic_ += interval_;
    ActivitySnapshot s;
    s.generation = 1;
    s.sequence = sequence_;
    s.monotonic_ns = monotonic_;
    s.interval_ns = interval_;
    s.boot_id = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6";
    s.online_cpus = cpus_;
    s.allowed_cpus = cpus_;
    s.valid = true;
    s.reason = "valid";
    std::size_t i = 0;
    for (const std::uint32_t cpu : cpus_) {
      CoreInterval row;
      row.cpu = cpu;
      // at() throws if a test gives fewer percentages than there are CPUs. Idle is derived as the
      // rest because the policy requires each row to add to 100.
      row.useful_percent = useful.at(i++);
      row.idle_percent = 100.0 - row.useful_percent;
      s.cores.push_back(row);
    }
    return s;
  }

  // Taken by value because jobs[cpu] inserts an empty list for a CPU without an entry. An idle
  // worker must still have its queue, or the policy answers "incomplete_worker_set".
  std::vector<WorkerQueue> Queues(std::map<std::uint32_t, std::vector<ManagedJob>> jobs = {}) const {
    std::vector<WorkerQueue> queues;
    for (const std::uint32_t cpu : cpus_) queues.push_back(WorkerQueue{cpu, kName, 1, jobs[cpu]});
    return queues;
  }

  // Keeps the sample in last_, so a test can present it a second time or compare its sequence with
  // that of a decision.
  PolicyResult Feed(const std::vector<double>& useful, const std::vector<WorkerQueue>& queues) {
    last_ = Next(useful);
    return policy_.Observe(last_, queues);
  }
  PolicyResult Feed(const std::vector<double>& useful) { return Feed(useful, Queues()); }

  void Skip(std::uint64_t ns) { monotonic_ += ns; }
  BalancePolicy& policy() { return policy_; }
  const ActivitySnapshot& last() const { return last_; }

 private:
  CpuSet cpus_;
  std::uint64_t interval_;
  std::uint64_t sequence_ = 0;
  std::uint64_t monotonic_ = 10 * kQuarter;
  BalancePolicy policy_;
  ActivitySnapshot last_;
};

struct Step {
  double spread;
  const char* reason;
};

// Two CPUs, no movable work: the answers show warming, hysteresis, arming and balance.
TEST(KernelBalancePolicy, ArmingScenarioTable) {
  // The policy judges the average of the last four spreads, so its answers lag behind the samples:
  // 20, 20, 20, 0 still averages 15, and 20, 0, 0, 0 gives 5. Arming takes more than 10 three
  // times in a row, but an armed policy stays armed at exactly 10. Each step relies on the window
  // left by the steps before it, so inserting or removing one changes the reasons expected after
  // it.
  const std::vector<Step> steps = {
      {20, "warming"},
      {20, "warming"},
      {20, "warming"},
      {20, "hysteresis"},                  // average spread 20: one sample above the threshold
      {20, "hysteresis"},                  // two
      {20, "no_beneficial_movable_work"},  // three: armed
      {0, "no_beneficial_movable_work"},   // average 15
      {0, "no_beneficial_movable_work"},   // average exactly 10: armed stays armed
      {0, "balanced"},                     // average 5: the band itself is balanced
      {20, "balanced"},                    // average 5
      {20, "hysteresis"},                  // average exactly 10 does not count while disarmed
      {20, "hysteresis"},                  // 15: one
      {20, "hysteresis"},                  // 20: two
      {20, "no_beneficial_movable_work"},  // three again
  };
  Driver driver({0, 1});
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PolicyResult r = driver.Feed({40 + steps[i].spread, 40});
    EXPECT_EQ(r.reason, steps[i].reason) << "step " << i + 1;
    EXPECT_FALSE(r.decision.has_value());
  }
}

TEST(KernelBalancePolicy, BalancedSpreadIsExactlyTheBand) {
  Driver driver({0, 1});
  // Three samples only warm the policy; the fourth fills the window and gives the first verdict. A
  // spread of 5.25 is outside the band but too small to arm, hence "hysteresis" below.
  for (int i = 0; i < 3; ++i) driver.Feed({45, 50});
  const PolicyResult balanced = driver.Feed({45, 50});
  EXPECT_EQ(balanced.status, static_cast<std::uint32_t>(PolicyStatus::Balanced));
  EXPECT_EQ(balanced.reason, "balanced");

  Driver wider({0, 1});
  for (int i = 0; i < 3; ++i) wider.Feed({45, 50.25});
  EXPECT_EQ(wider.Feed({45, 50.25}).reason, "hysteresis");
}

// Two equal jobs are needed for a gain. With one job of cost 10 and move cost 1, loads 10/0 would
// turn into 0/11; with two, 20/0 becomes 10/11.
std::map<std::uint32_t, std::vector<ManagedJob>> TwoJobsOn(std::uint32_t worker, CpuSet cpus) {
  return {{worker, {PolicyJob("j1", cpus), PolicyJob("j2", cpus)}}};
}

// The averages are long double; the spread is the difference of the largest and smallest
// average each rounded to double. Each case is a window of four samples in which CPU 0 is
// exactly 5 points busier than CPU 1; the rounding of the averages decides which side of the
// band the spread falls on.
TEST(KernelBalancePolicy, SpreadIsTakenBetweenDoubleAverages) {
  struct SpreadCase {
    const char* name;
    std::vector<double> lower;
    const char* reason;
  };
  const std::vector<SpreadCase> cases = {
      // long double spread exactly 5, double spread 5.0000000000000036
      {"double spread just above the band", {33.84, 24.09, 46.28, 16.65}, "hysteresis"},
      // long double spread 5.0000000000000018, double spread exactly 5
      {"double spread exactly the band", {63.62, 17.10, 48.23, 85.04}, "balanced"},
  };
  for (const SpreadCase& c : cases) {
    Driver driver({0, 1});
    PolicyResult r;
    // After the fourth sample r holds the first answer past warming. In the first case the lower
    // values add to 120.86, so the averages are about 30.215 and 35.215; neither has an exact
    // binary form, and rounding each to double can shift their difference off 5.
    for (const double lower : c.lower) r = driver.Feed({lower + 5.0, lower});
    EXPECT_EQ(r.reason, c.reason) << c.name;
  }
}

TEST(KernelBalancePolicy, PlansAcknowledgesAndWaitsForTheReadback) {
  Driver driver({0, 1});
  const auto queues = driver.Queues(TwoJobsOn(0, {0, 1}));
  for (int i = 0; i < 5; ++i) driver.Feed({80, 20}, queues);
  const PolicyResult planned = driver.Feed({80, 20}, queues);
  ASSERT_EQ(planned.status, static_cast<std::uint32_t>(PolicyStatus::MovePlanned)) << planned.reason;
  EXPECT_EQ(planned.reason, "planned_move");
  ASSERT_TRUE(planned.decision.has_value());
  // The two jobs tie on all but the id, so "j1" is expected. The sequence binds the decision to
  // the sample it was planned from.
  const MoveDecision expected{"j1", kName, 1, 0, 1, driver.last().sequence, kMoveReason};
  EXPECT_EQ(*planned.decision, expected);

  // A repeated sample leaves the pending move in place, whereas a new one would drop it; the
  // acknowledgements below depend on that.
  EXPECT_EQ(driver.policy().Observe(driver.last(), queues).reason, "duplicate_sample");

  // An acknowledgement has to match the pending decision and carry a known outcome. Both refusals
  // leave the move pending, so the correct call after them succeeds, once.
  MoveDecision other = expected;
  other.to_worker = 0;
  EXPECT_FALSE(driver.policy().Acknowledge(other, ApplyOutcome::Applied));
  EXPECT_FALSE(driver.policy().Acknowledge(expected, static_cast<ApplyOutcome>(4)));
  EXPECT_TRUE(driver.policy().Acknowledge(expected, ApplyOutcome::Applied)) << "the pending move was kept";
  EXPECT_FALSE(driver.policy().Acknowledge(expected, ApplyOutcome::Applied)) << "nothing pending any more";

  // After Applied the policy plans nothing until the queues show the job on its new worker. These
  // two samples still list "j1" on worker 0.
  EXPECT_EQ(driver.Feed({80, 20}, queues).reason, "awaiting_placement_readback");
  EXPECT_EQ(driver.Feed({80, 20}, queues).reason, "awaiting_placement_readback");
  // With "j1" read back on worker 1 the loads are 10/10, and moving "j2" as well would make them
  // 0/21.
  const auto moved = driver.Queues({{0, {PolicyJob("j2", {0, 1})}}, {1, {PolicyJob("j1", {0, 1})}}});
  EXPECT_EQ(driver.Feed({80, 20}, moved).reason, "no_beneficial_movable_work")
      << "the readback samples did not grow the history, which stayed full and armed";
}

TEST(KernelBalancePolicy, CooldownRunsFromThePlanningSample) {
  // Samples 125 ms apart put one of them inside the 250 ms cooldown; at the usual interval the
  // first sample after the plan would already be at its end.
  Driver driver({0, 1}, kEighth);
  const auto queues = driver.Queues(TwoJobsOn(0, {0, 1}));
  for (int i = 0; i < 5; ++i) driver.Feed({80, 20}, queues);
  const PolicyResult planned = driver.Feed({80, 20}, queues);
  ASSERT_TRUE(planned.decision.has_value());
  // NotApplied settles the plan but keeps the history, so the answers that follow are "cooldown"
  // and a new plan, not "warming".
  ASSERT_TRUE(driver.policy().Acknowledge(*planned.decision, ApplyOutcome::NotApplied));
  EXPECT_EQ(driver.Feed({80, 20}, queues).reason, "cooldown") << "125 ms after the planning sample";
  EXPECT_EQ(driver.Feed({80, 20}, queues).reason, "planned_move") << "250 ms after it";
}

TEST(KernelBalancePolicy, RestartAndGenerationCancel) {
  Driver driver({0, 1});
  const auto queues = driver.Queues(TwoJobsOn(0, {0, 1}));
  for (int i = 0; i < 5; ++i) driver.Feed({80, 20}, queues);
  PolicyResult planned = driver.Feed({80, 20}, queues);
  ASSERT_TRUE(planned.decision.has_value());
  // Restart throws the history away. Six samples are needed again: the one checked next, the four
  // after it and the one that plans.
  ASSERT_TRUE(driver.policy().Acknowledge(*planned.decision, ApplyOutcome::Restart));
  EXPECT_EQ(driver.Feed({80, 20}, queues).reason, "warming");

  for (int i = 0; i < 4; ++i) driver.Feed({80, 20}, queues);
  planned = driver.Feed({80, 20}, queues);
  ASSERT_TRUE(planned.decision.has_value()) << planned.reason;
  ASSERT_TRUE(driver.policy().Acknowledge(*planned.decision, ApplyOutcome::GenerationCanceled));
  const PolicyResult canceled = driver.Feed({80, 20}, queues);
  EXPECT_EQ(canceled.status, static_cast<std::uint32_t>(PolicyStatus::NoMove));
  EXPECT_EQ(canceled.reason, "generation_canceled");
}

TEST(KernelBalancePolicy, UnacknowledgedPlanIsDroppedByTheNextSample) {
  Driver driver({0, 1});
  const auto queues = driver.Queues(TwoJobsOn(0, {0, 1}));
  for (int i = 0; i < 5; ++i) driver.Feed({80, 20}, queues);
  const PolicyResult planned = driver.Feed({80, 20}, queues);
  ASSERT_TRUE(planned.decision.has_value());
  // A new sample that arrives before the acknowledgement discards both the plan and the history,
  // so the late acknowledgement finds nothing to match.
  EXPECT_EQ(driver.Feed({80, 20}, queues).reason, "warming");
  EXPECT_FALSE(driver.policy().Acknowledge(*planned.decision, ApplyOutcome::Applied));
}

TEST(KernelBalancePolicy, GapAndDuplicateSamples) {
  Driver driver({0, 1});
  // Four samples end the warming, so "warming" on the fifth can only come from the broken
  // continuity. One extra nanosecond is enough.
  for (int i = 0; i < 4; ++i) driver.Feed({80, 20});
  driver.Skip(1);
  EXPECT_EQ(driver.Feed({80, 20}).reason, "warming") << "a sample not exactly one interval later restarts warming";
}

struct SourceCase {
  const char* name;
  double target_useful;
  CpuSet cpus;
  std::uint64_t cost;
  std::uint64_t move_cost;
  const char* reason;
};

// Three CPUs: CPU 0 is the busiest (for the spread), the jobs sit on worker 1.
TEST(KernelBalancePolicy, SourceAndMovabilityTable) {
  // Worker 1 is at 55, so a target at 49.5 is 5.5 points below it and qualifies, while one at 50
  // is exactly 5.0 below and does not. CPU 0 at 70 keeps the policy armed in each row, so a
  // refusal comes from the choice of source, target or job. With move cost 10 a moved job would
  // weigh 20 on the target: loads 0/20/0 become 0/10/20, no better than before.
  const std::vector<SourceCase> cases = {
      {"source leads the target by more than the band", 49.5, {1, 2}, 10, 1, "planned_move"},
      {"source exactly 5.0 above the target", 50, {1, 2}, 10, 1, "no_beneficial_movable_work"},
      {"move cost equals the cost", 40, {1, 2}, 10, 10, "no_beneficial_movable_work"},
      {"job not allowed on the target", 40, {1}, 10, 1, "no_beneficial_movable_work"},
  };
  for (const SourceCase& c : cases) {
    Driver driver({0, 1, 2});
    const auto queues = driver.Queues(
        {{1, {PolicyJob("j1", c.cpus, c.cost, c.move_cost), PolicyJob("j2", c.cpus, c.cost, c.move_cost)}}});
    PolicyResult r;
    for (int i = 0; i < 6; ++i) r = driver.Feed({70, 55, c.target_useful}, queues);
    EXPECT_EQ(r.reason, c.reason) << c.name;
  }

  Driver started({0, 1});
  // The load and layout are those of the plan that succeeds above; started is the one difference.
  auto running = PolicyJob("j1", {0, 1});
  running.started = 1;
  auto also_running = PolicyJob("j2", {0, 1});
  also_running.started = 1;
  const auto queues = started.Queues({{0, {running, also_running}}});
  PolicyResult r;
  for (int i = 0; i < 6; ++i) r = started.Feed({80, 20}, queues);
  EXPECT_EQ(r.reason, "no_beneficial_movable_work") << "started jobs are never moved";
}

struct TieCase {
  const char* name;
  std::vector<ManagedJob> jobs;
  std::string chosen;
};

TEST(KernelBalancePolicy, TieBreakTable) {
  auto with = [](std::string id, std::uint32_t urgency, std::uint64_t deadline, std::uint64_t priority) {
    ManagedJob job = PolicyJob(std::move(id), {0, 1});
    job.urgency = urgency;
    job.deadline = deadline;
    job.priority = priority;
    return job;
  };
  // Both jobs cost the same, so either move improves the loads equally and the later rules decide.
  // A smaller urgency number is more urgent, and deadline 0 means none. In the first four rows the
  // winner is "b", which the id rule alone would not pick.
  const std::vector<TieCase> cases = {
      {"more urgent job", {with("a", 2, 0, 0), with("b", 1, 0, 0)}, "b"},
      {"a deadline beats none", {with("a", 1, 0, 0), with("b", 1, 90, 0)}, "b"},
      {"the earlier deadline", {with("a", 1, 90, 0), with("b", 1, 80, 0)}, "b"},
      {"larger priority", {with("a", 1, 0, 1), with("b", 1, 0, 2)}, "b"},
      {"smaller id", {with("b", 1, 0, 0), with("a", 1, 0, 0)}, "a"},
  };
  for (const TieCase& c : cases) {
    Driver driver({0, 1});
    const auto queues = driver.Queues({{0, c.jobs}});
    PolicyResult r;
    for (int i = 0; i < 6; ++i) r = driver.Feed({80, 20}, queues);
    ASSERT_TRUE(r.decision.has_value()) << c.name << ": " << r.reason;
    EXPECT_EQ(r.decision->job, c.chosen) << c.name;
  }

  // Costs 10 and 14 on worker 0: moving the 10 leaves loads 14/11 (pressure 3), moving the 14
  // leaves 10/15 (pressure 5); the larger improvement wins first.
  Driver driver({0, 1});
  // From loads 24/0, moving "small" lowers the pressure by 21 and moving "large" by 19. The id
  // rule would choose "large", so it cannot explain the result.
  const auto queues = driver.Queues({{0, {PolicyJob("small", {0, 1}, 10, 1), PolicyJob("large", {0, 1}, 14, 1)}}});
  PolicyResult r;
  for (int i = 0; i < 6; ++i) r = driver.Feed({80, 20}, queues);
  ASSERT_TRUE(r.decision.has_value());
  EXPECT_EQ(r.decision->job, "small");
}

// Equal improvements are told apart by the loads they leave before anything about the jobs:
// in each case the chosen job is the less urgent one, so the urgency rule alone would pick the
// other. Workers 0 and 1 are busy, worker 2 idle and empty; only moves to worker 2 qualify.
TEST(KernelBalancePolicy, EqualImprovementsGoToTheSmallerLoads) {
  auto job = [](std::string id, CpuSet cpus, std::uint64_t cost, std::uint64_t move_cost,
                std::uint32_t urgency) {
    ManagedJob j = PolicyJob(std::move(id), std::move(cpus), cost, move_cost);
    j.urgency = urgency;
    return j;
  };
  const CpuSet all = {0, 1, 2};
  struct LoadCase {
    const char* name;
    std::map<std::uint32_t, std::vector<ManagedJob>> jobs;
    std::string chosen;
  };
  // The pressures below fit the sum of the differences between each pair of loads: 4/7/0 gives 3 +
  // 7 + 4 = 14. Counted the same way, moving "p" or "q" improves by only 2 in both rows, against
  // 12 and 4 for "a" and "b".
  const std::vector<LoadCase> cases = {
      // Loads 4/7/0 (pressure 14). Moving "a" (cost 3, move cost 2) leaves 4/4/5, moving "b"
      // (cost 4) leaves 4/3/4: both pressure 2, improvement 12; "b" leaves the smaller maximum.
      {"smaller maximum load",
       {{0, {job("p", all, 1, 0, 3), job("q", all, 3, 0, 3)}}, {1, {job("a", all, 3, 2, 1), job("b", all, 4, 0, 2)}}},
       "b"},
      // Loads 2/3/0 (pressure 6). Moving "a" (cost 2) leaves 2/1/2, moving "b" (cost 1) leaves
      // 2/2/1: both pressure 2 with maximum 2; "b" leaves the smaller target load.
      {"smaller target load",
       {{0, {job("p", all, 1, 0, 3), job("q", all, 1, 0, 3)}}, {1, {job("a", all, 2, 0, 1), job("b", all, 1, 0, 2)}}},
       "b"},
  };
  for (const LoadCase& c : cases) {
    Driver driver(all);
    const auto queues = driver.Queues(c.jobs);
    PolicyResult r;
    for (int i = 0; i < 6; ++i) r = driver.Feed({80, 80, 20}, queues);
    ASSERT_TRUE(r.decision.has_value()) << c.name << ": " << r.reason;
    EXPECT_EQ(r.decision->job, c.chosen) << c.name;
    EXPECT_EQ(r.decision->to_worker, 2u) << c.name;
  }
}

struct RefusalCase {
  const char* name;
  std::map<std::uint32_t, std::vector<ManagedJob>> jobs;
  const char* reason;
};

TEST(KernelBalancePolicy, RefusalTable) {
  std::vector<ManagedJob> nine;
  for (int i = 0; i < 9; ++i) nine.push_back(PolicyJob(std::string("n") + std::to_string(i), {0}));
  auto foreign = PolicyJob("f", {0});
  foreign.owner = "other";
  const std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Input is checked before warming, so each row is rejected on its first sample. In the overflow
  // row the costs are the largest 64-bit value less 1, and 2, whose sum would wrap to 0.
  const std::vector<RefusalCase> cases = {
      {"nine jobs", {{0, nine}}, "invalid_job"},
      {"repeated id across queues", {{0, {PolicyJob("x", {0, 1})}}, {1, {PolicyJob("x", {0, 1})}}}, "invalid_job"},
      {"foreign owner", {{0, {foreign}}}, "invalid_job"},
      {"cpus lack the queue's worker", {{0, {PolicyJob("x", {1})}}}, "invalid_job"},
      {"cpu not online", {{0, {PolicyJob("x", {0, 5})}}}, "invalid_job"},
      {"zero cost", {{0, {PolicyJob("x", {0}, 0)}}}, "unknown_cost"},
      {"cost overflow", {{0, {PolicyJob("x", {0}, kMax - 1), PolicyJob("y", {0}, 2)}}}, "cost_overflow"},
  };
  for (const RefusalCase& c : cases) {
    Driver driver({0, 1});
    const PolicyResult r = driver.Feed({50, 50}, driver.Queues(c.jobs));
    EXPECT_EQ(r.status, static_cast<std::uint32_t>(PolicyStatus::Rejected)) << c.name;
    EXPECT_EQ(r.reason, c.reason) << c.name;
  }

  Driver driver({0, 1});
  // Each CPU of the sample needs one queue of the sample's generation. Here worker 1 is missing,
  // then worker 0 appears twice, then a queue has generation 2.
  auto queues = driver.Queues();
  queues.pop_back();
  EXPECT_EQ(driver.Feed({50, 50}, queues).reason, "incomplete_worker_set");
  queues = driver.Queues();
  queues[1].worker = 0;
  EXPECT_EQ(driver.Feed({50, 50}, queues).reason, "worker_identity");
  queues = driver.Queues();
  queues[0].generation = 2;
  EXPECT_EQ(driver.Feed({50, 50}, queues).reason, "worker_identity");

  // Next is called without Feed so that the sample can be altered before the policy sees it. The
  // first row then adds to 99, and the second sample claims an interval one nanosecond under 125
  // ms.
  ActivitySnapshot bad = driver.Next({50, 50});
  bad.cores[0].idle_percent = 49.0;
  EXPECT_EQ(driver.policy().Observe(bad, driver.Queues()).reason, "invalid_observation") << "rows must add to 100";
  ActivitySnapshot short_interval = driver.Next({50, 50});
  short_interval.interval_ns = kEighth - 1;
  EXPECT_EQ(driver.policy().Observe(short_interval, driver.Queues()).reason, "invalid_observation");

  PolicyConfig unqualified = Supported();
  unqualified.qualified = false;
  Driver refused({0, 1}, kQuarter, unqualified);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(refused.Feed({50, 50}).reason, "unsupported_profile");
  // NaN compares false with any number, so a range check that only looks for values too small or
  // too large would let it through.
  EXPECT_FALSE(SupportedPolicyConfig(PolicyConfig{250'000'000, 4, 3, std::numeric_limits<double>::quiet_NaN(), 5.0, 8, 8, true}));
  EXPECT_TRUE(SupportedPolicyConfig(Supported()));
}

}  // namespace
}  // namespace ostrel::core
