/*
 * Tests the platform adapter and the service coordinator with hand-made samples and a counted
 * clock, so nothing depends on the real host. The adapter tests check which contracts connect and
 * what an adapter answers before, during and after observation. The fixture tests follow a batch
 * through start, replacement, cancellation and disconnect. The last test runs the whole loop of
 * observing, planning, moving and acknowledging.
 */
#include <gtest/gtest.h>

#include "dispatcher_test_support.h"
#include "ostrel/core/platform_adapter.h"
#include "ostrel/core/service_coordinator.h"

namespace ostrel::core {
namespace {

constexpr const char* kName = "ostrel-native-observation";

PolicyConfig ServiceConfig(bool qualified = false) { return PolicyConfig{250'000'000, 4, 3, 10.0, 5.0, 8, 8, qualified}; }

ClientContract Contract(std::vector<AdapterOperation> ops, std::uint32_t major = 1, std::uint32_t minor = 0) {
  return ClientContract{major, minor, std::move(ops)};
}

// Casts any integer, so the table can ask for operations such as -1 and 7.
AdapterOperation Op(int value) { return static_cast<AdapterOperation>(value); }

// Each row expects one status, and several rows break more than one rule, which pins the order of
// the checks. The bad owner also brings version 9.9 and an empty list, yet the owner is reported;
// the six entries include Op(3) and Op(4), yet the list itself is refused first.
TEST(KernelPlatformAdapter, NegotiationTable) {
  using A = AdapterOperation;
  struct Case {
    const char* name;
    std::string owner;
    PolicyConfig config;
    ClientContract contract;
    const char* status;
  };
  const std::vector<Case> cases = {
      {"observe only", kName, ServiceConfig(), Contract({A::Observe}), "host_contract_compatible"},
      {"plan with a qualified profile", kName, ServiceConfig(true), Contract({A::Observe, A::Plan, A::Acknowledge}),
       "host_contract_compatible"},
      {"plan with an unqualified profile", kName, ServiceConfig(), Contract({A::Observe, A::Plan}),
       "unqualified_balance_profile"},
      {"plan without observe", kName, ServiceConfig(true), Contract({A::Plan}), "missing_operation_dependency"},
      {"acknowledge without plan", kName, ServiceConfig(true), Contract({A::Acknowledge, A::Observe}),
       "missing_operation_dependency"},
      {"duplicate", kName, ServiceConfig(), Contract({A::Observe, A::Observe}), "duplicate_operation"},
      {"qualified dispatch", kName, ServiceConfig(), Contract({A::Observe, Op(3)}),
       "qualified_dispatch_provider_unavailable"},
      {"trust and update", kName, ServiceConfig(), Contract({Op(4)}), "trust_and_update_providers_unavailable"},
      {"negative operation", kName, ServiceConfig(), Contract({Op(-1)}), "unsupported_operation"},
      {"operation 7", kName, ServiceConfig(), Contract({Op(7)}), "unsupported_operation"},
      {"empty list", kName, ServiceConfig(), Contract({}), "invalid_required_operations"},
      {"six entries", kName, ServiceConfig(), Contract({A::Observe, A::Plan, A::Acknowledge, Op(3), Op(4), Op(5)}),
       "invalid_required_operations"},
      {"version 1.1", kName, ServiceConfig(), Contract({A::Observe}, 1, 1), "unsupported_contract_version"},
      {"owner with a space", "bad owner", ServiceConfig(), Contract({}, 9, 9), "invalid_local_owner"},
  };
  for (const Case& c : cases) {
    PlatformAdapter adapter(c.owner, c.config, c.contract);
    EXPECT_EQ(adapter.Connection().status, c.status) << c.name;
    EXPECT_EQ(adapter.Connection().connected, std::string(c.status) == "host_contract_compatible") << c.name;
    // Holds for the 1.1 and 9.9 rows too: the connection does not echo the client's major version.
    EXPECT_EQ(adapter.Connection().version_major, 1u);
  }
}

// Gives every CPU the same counters, with the fourth field three times the first. Going from busy
// 10 to 20 adds 10 and 30 ticks, a steady load without imbalance between CPUs.
RawSample Sample(std::uint64_t monotonic_ns, std::uint64_t busy, CpuSet cpus = {0, 1}) {
  RawSample s;
  s.boot_id = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6";
  s.generation = testing::kGeneration;
  s.monotonic_ns = monotonic_ns;
  s.online_cpus = cpus;
  s.allowed_cpus = cpus;
  for (const std::uint32_t cpu : cpus) s.ticks[cpu] = CpuTicks{busy, 0, 0, busy * 3, 0, 0, 0, 0, 0, 0};
  return s;
}

// An operation outside the contract is refused by its own call while observing goes on; after
// Disconnect, observing is refused as well.
TEST(KernelPlatformAdapter, ObserveOnlyAdapter) {
  PlatformAdapter adapter(kName, ServiceConfig(), Contract({AdapterOperation::Observe}));
  EXPECT_TRUE(adapter.Can(AdapterOperation::Observe));
  EXPECT_FALSE(adapter.Can(AdapterOperation::Plan));
  const PolicyResult refused = adapter.Plan({});
  EXPECT_EQ(refused.status, 4u);
  EXPECT_EQ(refused.reason, "operation_not_negotiated");
  EXPECT_FALSE(adapter.Acknowledge(MoveDecision{}, ApplyOutcome::Applied));

  // The first sample only sets the starting counters; a snapshot becomes valid with the second,
  // when there is a difference to measure.
  EXPECT_EQ(adapter.ObserveRaw(Sample(1'000'000'000, 10)).reason, "baseline");
  EXPECT_TRUE(adapter.ObserveRaw(Sample(1'250'000'000, 20)).valid);

  adapter.Disconnect();
  EXPECT_EQ(adapter.Connection().status, "adapter_disconnected");
  for (int op = 0; op < 5; ++op) EXPECT_FALSE(adapter.Can(Op(op)));
  EXPECT_EQ(adapter.ObserveRaw(Sample(1'500'000'000, 30)).reason, "adapter_observation_unavailable");
}

// Plan({}) is repeated with the same empty worker list, so the changing reason shows how far
// observation has come. Only with a valid snapshot does the list itself matter, and it lacks both
// CPUs.
TEST(KernelPlatformAdapter, PlanBeforeAndAfterSamples) {
  PlatformAdapter adapter(kName, ServiceConfig(true), Contract({AdapterOperation::Observe, AdapterOperation::Plan}));
  EXPECT_EQ(adapter.Plan({}).reason, "no_sample");
  adapter.ObserveRaw(Sample(1'000'000'000, 10));
  const PolicyResult baseline = adapter.Plan({});
  EXPECT_EQ(baseline.status, 0u);
  EXPECT_EQ(baseline.reason, "baseline");
  adapter.ObserveRaw(Sample(1'250'000'000, 20));
  EXPECT_EQ(adapter.Plan({}).reason, "incomplete_worker_set") << "a valid snapshot reaches the policy";

  // Asking for Plan without a qualified profile fails the whole negotiation, so even Observe,
  // which is also in the contract, is unavailable.
  PlatformAdapter unqualified(kName, ServiceConfig(), Contract({AdapterOperation::Observe, AdapterOperation::Plan}));
  EXPECT_EQ(unqualified.ObserveRaw(Sample(1, 1)).reason, "adapter_observation_unavailable");
}

// Holds a coordinator that may only observe. Tests call Next twice before starting a batch: once
// for the baseline and once for a valid snapshot.
class CoordinatorFixture : public ::testing::Test {
 protected:
  ServiceCoordinator coordinator{testing::kOwner, ServiceConfig(), Contract({AdapterOperation::Observe})};
  std::uint64_t now = 1'000'000'000;
  std::uint64_t busy = 10;

  ActivitySnapshot Next(CpuSet cpus = {0, 1}) {
    // Time and ticks both move forward on every call, as real counters do: the first sample is at
    // 1.25 s with busy 20, the second at 1.5 s with busy 30.
    now += 250'000'000;
    busy += 10;
    return coordinator.Observe(Sample(now, busy, std::move(cpus)));
  }
};

// Walks through each stage in turn: no sample, baseline, valid snapshot. The refused starts use up
// no number, so the first real batch is 1.
TEST_F(CoordinatorFixture, NoBatchWithoutAValidSnapshot) {
  EXPECT_FALSE(coordinator.StartBatch(std::nullopt).has_value());
  EXPECT_EQ(coordinator.Balance(1).reason, "inactive_work_batch");
  Next();
  EXPECT_FALSE(coordinator.StartBatch(std::nullopt).has_value()) << "a baseline is not valid";
  ASSERT_TRUE(Next().valid);
  const auto batch = coordinator.StartBatch(std::nullopt);
  ASSERT_TRUE(batch.has_value());
  EXPECT_EQ(*batch, 1u);
  EXPECT_TRUE(coordinator.Current(1));
  EXPECT_FALSE(coordinator.Current(0));
  // The batch is current, so this refusal comes from the adapter's plan and not from the batch
  // check that answered before the start.
  const BalanceOutcome balance = coordinator.Balance(1);
  EXPECT_EQ(balance.status, 4u) << "planning is not negotiated";
  EXPECT_EQ(balance.reason, "operation_not_negotiated");
}

TEST_F(CoordinatorFixture, TooManyAllowedCpus) {
  const CpuSet nine = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  Next(nine);
  // The snapshot has to be valid, so that the refusal below comes from the number of CPUs and not
  // from missing observation.
  ASSERT_TRUE(Next(nine).valid);
  EXPECT_FALSE(coordinator.StartBatch(std::nullopt).has_value());
}

TEST_F(CoordinatorFixture, SupersededAndCanceledBatches) {
  Next();
  Next();
  const auto first = coordinator.StartBatch(std::nullopt);
  ASSERT_TRUE(first);
  ASSERT_TRUE(coordinator.Register(*first, 0, testing::Job("a", {0, 1}), testing::Noop(), {}));
  EXPECT_FALSE(coordinator.StartBatch(std::nullopt).has_value()) << "the first batch still has queued work";
  EXPECT_TRUE(coordinator.Current(*first));

  const auto worker = coordinator.Worker(*first);
  ASSERT_TRUE(worker);
  // Running the only job empties the queue, which is what lets the next StartBatch replace this
  // batch.
  ASSERT_TRUE(worker->dispatcher->RunNext(0));
  const auto second = coordinator.StartBatch(std::nullopt);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, 2u);
  // The old number and 0 are both turned away before reaching the dispatcher, which the queue
  // count of the new batch confirms.
  EXPECT_FALSE(coordinator.Register(*first, 0, testing::Job("b", {0}), testing::Noop(), {}));
  EXPECT_FALSE(coordinator.Register(0, 0, testing::Job("b", {0}), testing::Noop(), {}));
  EXPECT_EQ(coordinator.Worker(*second)->dispatcher->Lifecycle().queued, 0u) << "the new batch was not touched";
  EXPECT_FALSE(worker->dispatcher->active()) << "the superseded dispatcher was canceled";

  // The allowed set shrinks from {0, 1} to {0}, and Observe cancels the dispatcher for that alone.
  Next({0});
  EXPECT_FALSE(coordinator.Current(*second)) << "a changed allowed set cancels the batch even when valid";
}

// The job needs 48 bytes and the batch starts with none, so it stays queued until a lease is
// accepted. The clock stands still at 100 throughout, which keeps the result independent of real
// time.
TEST_F(CoordinatorFixture, MemoryBatchStartsWithAZeroLeaseBudget) {
  Next();
  Next();
  std::uint64_t clock = 100;
  const auto batch = coordinator.StartMemoryBatch([&] { return clock; });
  ASSERT_TRUE(batch);
  auto d = coordinator.Worker(*batch)->dispatcher;
  ManagedJob job = testing::Job("needs", {0});
  job.memory_bytes = 48;
  ASSERT_TRUE(coordinator.Register(*batch, 0, job, testing::Noop(), {}));
  EXPECT_FALSE(d->RunNext(0).has_value()) << "no budget yet";
  // Batch and revision are both current here, so the refusal is about the kind of budget.
  EXPECT_FALSE(coordinator.SetMemoryBudget(*batch, d->Revision(), 100)) << "a memory batch takes leases";
  ASSERT_TRUE(coordinator.SetMemoryBudgetLease(*batch, d->Revision(), MemoryBudgetLease{100, 50, 500}));
  EXPECT_TRUE(d->RunNext(0).has_value());

  coordinator.Disconnect();
  EXPECT_FALSE(coordinator.Current(*batch));
  EXPECT_EQ(coordinator.Adapter().Connection().status, "adapter_disconnected");
  // Observing after a disconnect returns a snapshot with a reason and does not throw.
  EXPECT_EQ(Next().reason, "adapter_observation_unavailable");
}

// A qualified client plans on its own batch: after warming and arming, Balance moves one
// queued job from the busy CPU's worker to the idle one and acknowledges it.
TEST(KernelServiceCoordinator, BalanceAppliesAPlannedMove) {
  // Planning needs the qualified profile; with the default one this contract would not connect.
  ServiceCoordinator coordinator(
      testing::kOwner, ServiceConfig(true),
      Contract({AdapterOperation::Observe, AdapterOperation::Plan, AdapterOperation::Acknowledge}));
  std::uint64_t now = 1'000'000'000;
  CpuTicks busy{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  CpuTicks idle = busy;
  // Each call adds 100 ticks to both CPUs in 250 ms: CPU 0 spends 80 of them busy and CPU 1 only
  // 20, so the gap stays the same in every sample.
  const auto observe = [&] {
    now += 250'000'000;
    busy.user += 80;
    busy.idle += 20;
    idle.user += 20;
    idle.idle += 80;
    // Sample supplies identity, time and CPU sets; its equal counters are then replaced by the
    // uneven ones.
    RawSample s = Sample(now, 0);
    s.ticks[0] = busy;
    s.ticks[1] = idle;
    return coordinator.Observe(s);
  };
  observe();
  ASSERT_TRUE(observe().valid);
  const auto batch = coordinator.StartBatch(std::nullopt);
  ASSERT_TRUE(batch);
  // Both jobs start on worker 0 and may run on either CPU, so the planner has work to move and a
  // place to put it.
  ASSERT_TRUE(coordinator.Register(*batch, 0, testing::Job("j1", {0, 1}), testing::Noop(), {}));
  ASSERT_TRUE(coordinator.Register(*batch, 0, testing::Job("j2", {0, 1}), testing::Noop(), {}));

  std::vector<std::string> reasons;
  BalanceOutcome outcome;
  // A fresh sample precedes every Balance. Its generation and CPU sets do not change, so the batch
  // survives all six rounds, and only the last one yields a move.
  for (int i = 0; i < 6; ++i) {
    observe();
    outcome = coordinator.Balance(*batch);
    reasons.push_back(outcome.reason);
  }
  EXPECT_EQ(reasons, (std::vector<std::string>{"warming", "warming", "warming", "hysteresis", "hysteresis",
                                                "planned_move"}));
  ASSERT_TRUE(outcome.decision.has_value());
  EXPECT_EQ(outcome.decision->job, "j1");
  EXPECT_TRUE(outcome.applied);
  // Read from the dispatcher and not from the outcome, to show that the job really changed
  // workers.
  const DispatchView view = coordinator.Worker(*batch)->dispatcher->Snapshot();
  ASSERT_EQ(view.workers.size(), 2u);
  ASSERT_EQ(view.workers[1].jobs.size(), 1u);
  EXPECT_EQ(view.workers[1].jobs[0].id, "j1");

  // Each worker now holds one job; moving j2 as well would put two on one side and none on the
  // other, so the planner leaves it.
  observe();
  EXPECT_EQ(coordinator.Balance(*batch).reason, "no_beneficial_movable_work")
      << "the move was read back on its target, and moving the other job would not lower the pressure";
}

}  // namespace
}  // namespace ostrel::core
