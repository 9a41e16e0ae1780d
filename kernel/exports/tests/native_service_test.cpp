/*
 * Drives NativeObservationService from a fixture tree of kernel files and a counter used as its
 * clock, so that statuses, sequences and percentages can be predicted exactly. The service tests
 * write a machine, take a reading as the baseline, advance the counters and check what the next
 * reading makes of the interval. Counting supplies a placement factory that sends the rows through
 * worker batches and logs the CPUs chosen; Binding adds a memory budget to that path. The replaced
 * non-throwing operator new lets a test fail the allocation of a record alone. The last two tests
 * call plain functions and need no service.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "../../observation/tests/fixture_tree.h"
#include "diro/service/root_storage.h"
#include "ostrel/core/native_service.h"
#include "ostrel/core/process_snapshot.h"

// The test program's non-throwing allocation, which fails for snapshot records while
// `fail_record_allocation` is set and otherwise allocates as usual.
namespace {
// Atomic because operator new can run on worker threads too. It affects the whole program, so a
// test that sets it must clear it before the next record it wants allocated.
std::atomic<bool> fail_record_allocation{false};
}  // namespace

// Records are recognised by their exact size, so other non-throwing allocations still succeed.
// Memory comes from the ordinary operator new and can be released by plain delete; its exception
// must be caught here, since leaving a noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (size == sizeof(OstrelNativeSnapshotV1) && fail_record_allocation.load()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

namespace ostrel::core {
namespace {

constexpr const char* kBootId = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6";

// A machine below a fixture root whose counters advance by one step per Advance().
class ServiceFixture : public ::testing::Test {
 protected:
  // `allowed` is a CPU list in the kernel's syntax, such as "2,5,9", and `cpus` must be at least 1
  // because the online range ends at cpus - 1. The closing Advance() writes proc/stat, so a
  // service can take its baseline straight away.
  void Machine(unsigned cpus, const std::string& allowed) {
    cpu_count = cpus;
    tree.Write("sys/devices/system/cpu/online", std::string("0-") + std::to_string(cpus - 1) + "\n");
    tree.Write("proc/sys/kernel/random/boot_id", std::string(kBootId) + "\n");
    tree.Write("proc/thread-self/status", "Name:\tt\nCpus_allowed_list:\t" + allowed + "\n");
    Advance();
  }
  // Counters are cumulative, so each is the step times a fixed amount. CPU 1 goes from 10 busy and
  // 90 idle ticks at step 1 to 20 and 180 at step 2: 10 of 100 new ticks, or 10 %.
  void Advance() {
    ++step;
    std::string stat = "cpu  1 2 3 4\n";
    for (unsigned cpu = 0; cpu < cpu_count; ++cpu) {
      // Each CPU is (cpu + 1) * 5 % busy in every interval.
      const unsigned busy = (cpu + 1) * 5;
      stat += std::string("cpu") + std::to_string(cpu) + std::string(" ") + std::to_string(step * busy) + " 0 0 " +
              std::to_string(step * (100 - busy)) + " 0 0 0 0 0 0\n";
    }
    tree.Write("proc/stat", stat);
  }
  std::unique_ptr<NativeObservationService> Service(WorkerPlacementFactory placement = {},
                                                    std::optional<NativeMemoryBinding> memory = std::nullopt) {
    // Each clock reading is 250 ms after the one before, so an expected interval of 250'000'000
    // also shows that an observation reads the clock once. The clock refers to the fixture, which
    // must outlive the service.
    return std::make_unique<NativeObservationService>(MakeLinuxObservationReader(tree.root()),
                                                      [this] { return now += 250'000'000; }, std::move(placement),
                                                      NativeBrokerConfig{}, std::move(memory));
  }
  OstrelNativeSnapshotV1 Read(NativeObservationService& service, std::uint32_t mode = 1) {
    OstrelNativeSnapshotV1 record;
    service.Read(mode, record);
    return record;
  }

  testing::FixtureTree tree;
  unsigned cpu_count = 0;
  std::uint64_t step = 0;
  std::uint64_t now = 0;
};

TEST_F(ServiceFixture, BaselineThenValidDirectRows) {
  Machine(4, "0-3");
  auto service = Service();
  const OstrelNativeSnapshotV1 first = Read(*service);
  EXPECT_EQ(first.status, kOstrelSnapshotBaseline);
  EXPECT_EQ(first.generation, 1u);
  EXPECT_EQ(first.sequence, 1u);
  EXPECT_EQ(first.interval_ns, 0u);
  EXPECT_EQ(first.core_count, 0u);

  Advance();
  const OstrelNativeSnapshotV1 second = Read(*service);
  ASSERT_EQ(second.status, kOstrelSnapshotValid);
  EXPECT_EQ(second.sequence, 2u);
  EXPECT_EQ(second.interval_ns, 250'000'000u);
  ASSERT_EQ(second.core_count, 4u);
  // CPU 3, for instance, gained 20 busy and 80 idle ticks, so its row holds 20 % and 80 %.
  for (unsigned cpu = 0; cpu < 4; ++cpu) {
    EXPECT_EQ(second.cores[cpu].cpu_id, cpu);
    EXPECT_EQ(second.cores[cpu].sampling_allowed, 1u);
    EXPECT_DOUBLE_EQ(second.cores[cpu].useful_percent, (cpu + 1) * 5.0);
    EXPECT_DOUBLE_EQ(second.cores[cpu].idle_percent, 100 - (cpu + 1) * 5.0);
  }
}

TEST_F(ServiceFixture, IntervalWithoutNewTicksIsABaseline) {
  Machine(2, "0-1");
  auto service = Service();
  ASSERT_EQ(Read(*service).status, kOstrelSnapshotBaseline);
  // Asked again before any CPU accounted a tick: the accounting refuses the interval.
  const OstrelNativeSnapshotV1 sooner = Read(*service);
  EXPECT_EQ(sooner.status, kOstrelSnapshotBaseline);
  EXPECT_EQ(sooner.generation, 1u);
  EXPECT_EQ(sooner.sequence, 2u);
  EXPECT_EQ(sooner.interval_ns, 250'000'000u) << "the refused interval keeps its length";
  EXPECT_EQ(sooner.core_count, 0u);
  // With a core count of 0 the rows must still be zero rather than hold leftovers.
  EXPECT_EQ(sooner.cores[0].cpu_id, 0u);
  EXPECT_EQ(sooner.cores[1].idle_percent, 0.0);
  Advance();
  const OstrelNativeSnapshotV1 later = Read(*service);
  EXPECT_EQ(later.status, kOstrelSnapshotValid) << "the refused sample stayed the base";
  EXPECT_EQ(later.sequence, 3u);
}

TEST_F(ServiceFixture, ProcessServiceIsBuiltAgainAfterAThrowingBuild) {
  Machine(2, "0-1");
  int builds = 0;
  const auto build = [&] {
    if (++builds == 1) throw std::runtime_error("the first construction fails");
    // The service that is kept has a clock that captures this fixture, so it may only be used
    // while this test runs.
    return NativeObservationService(MakeLinuxObservationReader(tree.root()), [this] { return now += 250'000'000; },
                                    {}, NativeBrokerConfig{}, std::nullopt);
  };
  // The exception from the build does not reach the caller; it becomes a null record, and the next
  // call tries the build again.
  EXPECT_EQ(CreateProcessSnapshot(1, build), nullptr);
  OstrelNativeSnapshotV1* first = CreateProcessSnapshot(1, build);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->status, kOstrelSnapshotBaseline);
  EXPECT_EQ(first->sequence, 1u);
  delete first;
  Advance();
  OstrelNativeSnapshotV1* second = CreateProcessSnapshot(1, build);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->status, kOstrelSnapshotValid);
  delete second;
  EXPECT_EQ(builds, 2) << "built once after the failure, then kept";
}

TEST_F(ServiceFixture, UnallocatedRecordForgetsTheObservation) {
  Machine(2, "0-1");
  auto service = Service();
  OstrelNativeSnapshotV1* first = service->CreateSnapshot(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->status, kOstrelSnapshotBaseline);
  delete first;

  // New ticks are written first, so the baseline below can only come from the forgotten
  // observation and not from an interval without ticks.
  Advance();
  fail_record_allocation = true;
  EXPECT_EQ(service->CreateSnapshot(1), nullptr);
  fail_record_allocation = false;
  OstrelNativeSnapshotV1* after = service->CreateSnapshot(1);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->status, kOstrelSnapshotBaseline) << "the observation was forgotten";
  EXPECT_EQ(after->sequence, 2u) << "nothing was observed for the lost record";
  delete after;
  Advance();
  OstrelNativeSnapshotV1* valid = service->CreateSnapshot(1);
  ASSERT_NE(valid, nullptr);
  EXPECT_EQ(valid->status, kOstrelSnapshotValid);
  delete valid;

  fail_record_allocation = true;
  // A denied call needs a record as well, so it also returns null here, but the earlier
  // observation stays and the next reading is valid.
  EXPECT_EQ(service->CreateSnapshot(3), nullptr) << "a denied mode forgets nothing";
  fail_record_allocation = false;
  Advance();
  OstrelNativeSnapshotV1* still_valid = service->CreateSnapshot(1);
  ASSERT_NE(still_valid, nullptr);
  EXPECT_EQ(still_valid->status, kOstrelSnapshotValid);
  delete still_valid;
}

TEST_F(ServiceFixture, DeniedModesChangeNothing) {
  Machine(2, "0-1");
  auto service = Service();
  for (const std::uint32_t mode : {0u, 2u}) {
    const OstrelNativeSnapshotV1 denied = Read(*service, mode);
    EXPECT_EQ(denied.status, kOstrelSnapshotDenied);
    EXPECT_EQ(denied.abi_version, 1u);
    EXPECT_EQ(denied.struct_size, 12344u);
    EXPECT_EQ(denied.api_version, 1u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&denied);
    bool all_zero = true;
    // The first 16 bytes are the four 32-bit header fields checked above; everything after them
    // must be zero.
    for (std::size_t i = 16; i < sizeof(denied); ++i) all_zero = all_zero && bytes[i] == 0;
    EXPECT_TRUE(all_zero);
  }
  EXPECT_EQ(Read(*service).sequence, 1u) << "denied calls do not advance the sequence";
}

TEST_F(ServiceFixture, FailedObservationBetweenGoodOnesMakesABaseline) {
  Machine(2, "0-1");
  auto service = Service();
  Read(*service);
  Advance();
  ASSERT_EQ(Read(*service).status, kOstrelSnapshotValid);
  // An empty file has no line for any online CPU, so the observation fails. The next Advance()
  // writes the whole file again.
  tree.Write("proc/stat", "");
  const OstrelNativeSnapshotV1 failed = Read(*service);
  EXPECT_EQ(failed.status, kOstrelSnapshotUnavailable);
  EXPECT_EQ(failed.generation, 0u) << "a failed observation writes only the header";
  Advance();
  // A good sample from before the failure exists, but no interval may span the failure, so the
  // comparison starts over.
  EXPECT_EQ(Read(*service).status, kOstrelSnapshotBaseline);
  Advance();
  EXPECT_EQ(Read(*service).status, kOstrelSnapshotValid);
}

// Accepts every step without binding the thread to a CPU, so the CPU numbers of a fixture need not
// exist on the machine running the tests.
struct CountingPlacement : WorkerPlacement {
  bool Enter(std::uint32_t) override { return true; }
  bool Current() override { return true; }
  bool Leave() override { return true; }
};

// The factory keeps references to its three arguments, so they must outlive the service; the tests
// declare them before it. The mutex guards the set should workers be placed concurrently, and a
// multiset is needed because a CPU is placed again in each batch.
WorkerPlacementFactory Counting(std::atomic<int>& made, std::mutex& mutex, std::multiset<std::uint32_t>& cpus) {
  return [&](std::uint32_t cpu) {
    ++made;
    std::lock_guard lock(mutex);
    cpus.insert(cpu);
    return std::make_unique<CountingPlacement>();
  };
}

TEST_F(ServiceFixture, WorkerPathRunsOneBatchPerEightRows) {
  Machine(20, "2,5,9");
  std::atomic<int> made{0};
  std::mutex mutex;
  std::multiset<std::uint32_t> placed_cpus;
  auto service = Service(Counting(made, mutex, placed_cpus));
  Read(*service);
  Advance();
  const OstrelNativeSnapshotV1 record = Read(*service);
  ASSERT_EQ(record.status, kOstrelSnapshotValid);
  ASSERT_EQ(record.core_count, 20u);
  // The 20 rows make batches of 8, 8 and 4, each with one worker for CPUs 2, 5 and 9. The baseline
  // has no rows and so places no workers.
  EXPECT_EQ(made.load(), 9) << "three batches of three placed workers";
  EXPECT_EQ(placed_cpus, (std::multiset<std::uint32_t>{2, 2, 2, 5, 5, 5, 9, 9, 9}));
  for (unsigned cpu = 0; cpu < 20; ++cpu) {
    EXPECT_EQ(record.cores[cpu].cpu_id, cpu);
    // The flag tells whether the row's own CPU is in the allowed list, not which worker wrote the
    // row.
    EXPECT_EQ(record.cores[cpu].sampling_allowed, cpu == 2 || cpu == 5 || cpu == 9 ? 1u : 0u) << cpu;
    EXPECT_DOUBLE_EQ(record.cores[cpu].useful_percent, (cpu + 1) * 5.0) << cpu;
  }
}

TEST_F(ServiceFixture, WorkerPathRefusesMoreThanEightAllowedCpus) {
  // CPUs 0 to 8 are nine, one more than a batch spreads over. Baselines still succeed as they have
  // no rows to encode, so the readings alternate between unavailable and baseline.
  Machine(10, "0-8");
  std::atomic<int> made{0};
  std::mutex mutex;
  std::multiset<std::uint32_t> placed_cpus;
  auto service = Service(Counting(made, mutex, placed_cpus));
  Read(*service);
  for (int i = 0; i < 2; ++i) {
    Advance();
    EXPECT_EQ(Read(*service).status, kOstrelSnapshotUnavailable);
    Advance();
    EXPECT_EQ(Read(*service).status, kOstrelSnapshotBaseline) << "the failed encoding forgot the observation";
  }
  // The refusal comes before any worker is placed.
  EXPECT_EQ(made.load(), 0);
}

// The largest machine the record holds, and the most CPUs a worker batch spreads over.
TEST_F(ServiceFixture, LimitsAreInclusive) {
  // Without a placement factory the rows are written directly, so the limit of eight allowed CPUs
  // plays no part here.
  Machine(256, "0-3");
  auto direct = Service();
  Read(*direct);
  Advance();
  const OstrelNativeSnapshotV1 all = Read(*direct);
  ASSERT_EQ(all.status, kOstrelSnapshotValid);
  ASSERT_EQ(all.core_count, 256u);
  EXPECT_EQ(all.cores[255].cpu_id, 255u);

  // Replaces the machine in the same tree. The new service has no earlier observation, so its
  // first reading is a baseline again.
  Machine(10, "0-7");
  std::atomic<int> made{0};
  std::mutex mutex;
  std::multiset<std::uint32_t> placed_cpus;
  auto batched = Service(Counting(made, mutex, placed_cpus));
  Read(*batched);
  Advance();
  const OstrelNativeSnapshotV1 eight = Read(*batched);
  ASSERT_EQ(eight.status, kOstrelSnapshotValid);
  EXPECT_EQ(eight.core_count, 10u);
  // The second batch has only 2 rows, yet it places all eight workers: placements follow the
  // allowed CPUs, not the rows.
  EXPECT_EQ(placed_cpus, (std::multiset<std::uint32_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}))
      << "two batches, each with a worker on every allowed CPU";
}

// The limits are wide enough not to interfere: the tests' 4000000 kB available is 4096000000
// bytes, well above the 1 GiB cap plus the 1 MiB reserve.
NativeMemoryBinding Binding(const std::string& root) {
  NativeMemoryBinding binding;
  binding.policy.max_budget_bytes = 1ull << 30;
  binding.policy.reserve_bytes = 1ull << 20;
  binding.policy.max_capture_ns = 1'000'000'000;
  binding.policy.lease_ns = 10'000'000'000;
  binding.reader = MakeLinuxMemoryBudgetReader(root);
  // Leases are measured on the real steady clock; the fixture's counter would jump 250 ms at every
  // reading and make captures look slow.
  binding.clock = &MemoryBudgetMonotonicNs;
  // Longer than a batch of these rows takes, so no lease refresh races the jobs' own revision
  // steps (the refresh path has its own tests).
  binding.refresh_period_ns = 500'000'000;
  return binding;
}

TEST_F(ServiceFixture, MemoryBindingWithoutPlacementNeverValid) {
  Machine(2, "0-1");
  tree.Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 4000000 kB\n");
  // The binding is given without a placement factory, so there are no placed workers to run
  // budgeted batches and every attempt to write rows fails.
  auto service = Service({}, Binding(tree.root()));
  Read(*service);
  for (int i = 0; i < 3; ++i) {
    Advance();
    EXPECT_EQ(Read(*service).status, kOstrelSnapshotUnavailable)
        << "the observation is forgotten each time, so the next is unavailable again, never valid";
    Advance();
    EXPECT_EQ(Read(*service).status, kOstrelSnapshotBaseline);
  }
}

TEST_F(ServiceFixture, MemoryBatchesWriteEveryRow) {
  Machine(12, "0-3");
  tree.Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 4000000 kB\n");
  std::atomic<int> made{0};
  std::mutex mutex;
  std::multiset<std::uint32_t> placed_cpus;
  auto service = Service(Counting(made, mutex, placed_cpus), Binding(tree.root()));
  Read(*service);
  Advance();
  const OstrelNativeSnapshotV1 record = Read(*service);
  ASSERT_EQ(record.status, kOstrelSnapshotValid);
  ASSERT_EQ(record.core_count, 12u);
  // Batches of 8 and 4 rows, each with workers on the four allowed CPUs.
  EXPECT_EQ(made.load(), 8);
  for (unsigned cpu = 0; cpu < 12; ++cpu) EXPECT_DOUBLE_EQ(record.cores[cpu].useful_percent, (cpu + 1) * 5.0);

  // 1024 kB is 1048576 bytes, exactly the reserve in Binding, so nothing is left to spend.
  tree.Write("proc/meminfo", "MemTotal: 8000000 kB\nMemAvailable: 1024 kB\n");
  Advance();
  EXPECT_EQ(Read(*service).status, kOstrelSnapshotUnavailable) << "no memory budget for the rows";
}

TEST(KernelNativeService, RowJobNamesAndWorkers) {
  EXPECT_EQ(SnapshotJobId(0), "snapshot_0");
  EXPECT_EQ(SnapshotJobId(12), "snapshot_12");
  EXPECT_EQ(SnapshotJobId(19), "snapshot_19");
  // 20 rows on the allowed CPUs 2, 5 and 9 run as batches of 8, 8 and 4 rows, each starting
  // again at the smallest allowed CPU.
  const CpuSet allowed = {2, 5, 9};
  // Row i takes the allowed CPU at position i % 3, so the eighth row (i = 7) lands on CPU 5.
  EXPECT_EQ(SnapshotBatchWorkers(allowed, 8), (std::vector<std::uint32_t>{2, 5, 9, 2, 5, 9, 2, 5}));
  EXPECT_EQ(SnapshotBatchWorkers(allowed, 4), (std::vector<std::uint32_t>{2, 5, 9, 2}));
  // An empty set gives no workers, even though three rows were asked for.
  EXPECT_TRUE(SnapshotBatchWorkers({}, 3).empty());
}

TEST(KernelRootStorageRules, CounterTable) {
  struct Case {
    std::uint64_t f, b, r, a;
    std::uint32_t status;
    std::uint64_t total, available;
  };
  // The largest total accepted, 2^53 - 1; a double holds every integer up to it exactly. In the
  // last case limit / 4096 + 1 is 2^41, and 4096 times that is 2^53, one byte too many.
  const std::uint64_t limit = (1ull << 53) - 1;
  // The first case gives 4096 * 1000 = 4096000 bytes in total and 4096 * 400 = 1638400 available,
  // taken from the fourth counter and not the third. Refused cases report both amounts as 0.
  const std::vector<Case> cases = {
      {4096, 1000, 500, 400, 0, 4096000, 1638400},
      {4096, 1000, 500, 501, 1, 0, 0},  // more available than free
      {4096, 1000, 1001, 0, 1, 0, 0},   // more free than total
      {0, 1000, 500, 400, 1, 0, 0},
      {4096, 0, 0, 0, 1, 0, 0},
      {1, limit, 0, 0, 0, limit, 0},
      {1, limit + 1, 0, 0, 1, 0, 0},
      {4096, limit / 4096 + 1, 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const DiroRootStorageV1 r = diro::service::RootStorageFromCounters(c.f, c.b, c.r, c.a);
    EXPECT_EQ(r.abi_version, 1u);
    EXPECT_EQ(r.struct_size, 32u);
    EXPECT_EQ(r.status, c.status) << c.f << " " << c.b;
    EXPECT_EQ(r.total_bytes, c.total);
    EXPECT_EQ(r.available_bytes, c.available);
  }
}

}  // namespace
}  // namespace ostrel::core
