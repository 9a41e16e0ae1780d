/*
 * Checks what LinuxObserver answers for good, malformed, missing and changing kernel files. The
 * fixture tests lay a small tree under a temporary root, read it through an injected reader and
 * clock, and compare the reason word and generation that come back. Other readers are lambdas that
 * fail, throw or change an answer between two reads. The generation and the last accepted time
 * live in the observer, so the order of Observe calls within a test matters. The last test reads
 * the running machine and passes two samples on to CpuSampler.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "fixture_tree.h"
#include "ostrel/core/cpu_accounting.h"
#include "ostrel/core/linux_observer.h"

namespace ostrel::core {
namespace {

using testing::FixtureTree;

// The newline belongs to the file content; the observer has to strip it, since the first test
// expects the id without it.
constexpr const char* kBootId = "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6\n";
// The mask line comes first and shares the prefix "Cpus_allowed" with the list line, so a parser
// has to match the whole label to find 0-3.
constexpr const char* kStatus = "Name:\tworker\nCpus_allowed:\tf\nCpus_allowed_list:\t0-3\nVoluntary:\t1\n";
// The leading "cpu" row holds the sums (4 x 10 = 40, 4 x 100 = 400). It must not be taken for a
// fifth CPU: the first test expects exactly four tick entries.
constexpr const char* kStat =
    "cpu  40 0 40 400 0 0 0 0 0 0\ncpu0 10 0 10 100 0 0 0 0 0 0\ncpu1 10 0 10 100 0 0 0 0 0 0\n"
    "cpu2 10 0 10 100 0 0 0 0 0 0\ncpu3 10 0 10 100 0 0 0 0 0 0\nintr 1 2 3\n";

// A machine of four CPUs laid out below a fixture root.
class ObserverFixture : public ::testing::Test {
 protected:
  // The table test also calls this by hand to put back whichever file a case overwrote. It leaves
  // `now` alone, so the clock keeps rising from case to case.
  void SetUp() override {
    tree.Write("sys/devices/system/cpu/online", "0-3\n");
    tree.Write("proc/sys/kernel/random/boot_id", kBootId);
    tree.Write("proc/thread-self/status", kStatus);
    tree.Write("proc/stat", kStat);
  }

  // The clock lambda captures the fixture and adds 1000 per call, so the first reading is 1000 and
  // no value repeats. The observer must not outlive the fixture. The empty last argument means no
  // lifecycle check.
  LinuxObserver MakeObserver() {
    return LinuxObserver(MakeLinuxObservationReader(tree.root()), [this] { return now += 1000; }, {});
  }

  FixtureTree tree;
  std::uint64_t now = 0;
};

TEST_F(ObserverFixture, ObservesFourCpusFromTheFixtureTree) {
  LinuxObserver observer = MakeObserver();
  const LinuxObservation first = observer.Observe();
  ASSERT_TRUE(first.ok) << first.reason;
  EXPECT_EQ(first.reason, "valid");
  EXPECT_EQ(first.sample.generation, 1u);
  EXPECT_EQ(first.sample.boot_id, "6c1e1f0a-2b3c-4d5e-8f90-a1b2c3d4e5f6");
  EXPECT_EQ(first.sample.online_cpus, (CpuSet{0, 1, 2, 3}));
  EXPECT_EQ(first.sample.allowed_cpus, (CpuSet{0, 1, 2, 3}));
  ASSERT_EQ(first.sample.ticks.size(), 4u);
  // Idle is the fourth number of a row, 100 for cpu2.
  EXPECT_EQ(first.sample.ticks.at(2).idle, 100u);
  EXPECT_EQ(first.sample.monotonic_ns, 1000u);

  const LinuxObservation second = observer.Observe();
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.sample.generation, 1u) << "an unchanged context keeps the generation";

  // 0-1 is still within the online set 0-3, so the observation succeeds; just the context differs,
  // which moves the generation from 1 to 2.
  tree.Write("proc/thread-self/status", "Cpus_allowed_list:\t0-1\n");
  const LinuxObservation third = observer.Observe();
  ASSERT_TRUE(third.ok);
  EXPECT_EQ(third.sample.generation, 2u) << "a changed allowed set raises the generation";
}

struct FailureCase {
  const char* name;
  const char* file;
  // A std::string rather than a C string, because one case carries a NUL byte that would otherwise
  // end the text early.
  std::string content;
  const char* reason;
};

TEST_F(ObserverFixture, RefusesMalformedKernelFiles) {
  // Each case spoils one file and leaves the other three valid, so the reason can be tied to that
  // file. CPUs 4 and 5 of "0-5" are not online, hence the refusal. The explicit length 5 keeps the
  // NUL after "6c1e". A boot id of 65 characters ends as a read failure, not as invalid_boot_id,
  // so its length is refused before its format is judged.
  const std::vector<FailureCase> cases = {
      {"allowed beyond online", "proc/thread-self/status", "Cpus_allowed_list:\t0-5\n", "allowed_cpus_unavailable"},
      {"no allowed line", "proc/thread-self/status", "Name:\tx\n", "allowed_cpus_unavailable"},
      {"duplicate allowed line", "proc/thread-self/status", "Cpus_allowed_list:\t0\nCpus_allowed_list:\t1\n",
       "duplicate_allowed_cpus"},
      {"bad allowed list", "proc/thread-self/status", "Cpus_allowed_list: 0-\n", "invalid_allowed_cpus"},
      {"upper-case boot id", "proc/sys/kernel/random/boot_id", "6C1E1F0A-2B3C-4D5E-8F90-A1B2C3D4E5F6\n",
       "invalid_boot_id"},
      {"boot id with NUL", "proc/sys/kernel/random/boot_id", std::string("6c1e\0", 5), "observation_read_encoding"},
      {"boot id too long", "proc/sys/kernel/random/boot_id", std::string(65, 'a'), "observation_read_failed"},
      {"online list bad", "sys/devices/system/cpu/online", "0-3,3\n", "invalid_online_cpus"},
      {"empty proc stat", "proc/stat", "", "observation_read_size"},
      {"proc stat missing a CPU", "proc/stat", "cpu0 1 2 3 4\n", "invalid_proc_stat"},
      {"high byte in proc stat", "proc/stat", "cpu0 1 2 3 4\n\xc3\xa9", "observation_read_encoding"},
  };
  for (const FailureCase& c : cases) {
    SetUp();
    tree.Write(c.file, c.content);
    // A new observer per case starts the generation afresh; a shared one would carry earlier
    // failures into the count.
    LinuxObserver observer = MakeObserver();
    const LinuxObservation failed = observer.Observe();
    EXPECT_FALSE(failed.ok) << c.name;
    EXPECT_EQ(failed.reason, c.reason) << c.name;
    // A first success reports generation 1, so 2 here shows that the failure itself raised it.
    EXPECT_EQ(failed.sample.generation, 2u) << c.name;
    EXPECT_TRUE(failed.sample.ticks.empty()) << c.name;

    // Same observer, repaired files: the break was already counted by the failure, so the
    // generation must not rise a second time.
    SetUp();
    const LinuxObservation next = observer.Observe();
    ASSERT_TRUE(next.ok) << c.name << ": " << next.reason;
    EXPECT_EQ(next.sample.generation, 2u) << c.name << ": the first success after a failure keeps the generation";
  }
}

TEST_F(ObserverFixture, AcceptsHighBytesOnlyInThreadStatus) {
  // The bytes c3 a9 stand in the thread name here and are accepted, while the same bytes in
  // proc/stat give observation_read_encoding in the table above.
  tree.Write("proc/thread-self/status", "Name:\t\xc3\xa9t\xc3\xa9\nCpus_allowed_list:\t0-3\n");
  LinuxObserver observer = MakeObserver();
  EXPECT_TRUE(observer.Observe().ok);
}

TEST_F(ObserverFixture, MissingFileAndLinkedFileAreReadFailures) {
  std::filesystem::remove(tree.Path("proc/stat"));
  LinuxObserver observer = MakeObserver();
  EXPECT_EQ(observer.Observe().reason, "observation_read_failed");

  tree.Write("elsewhere/stat", kStat);
  // The link points at valid content, so the link itself is the one thing left to refuse. Creating
  // it needs the name to be free, which the removal above ensured.
  std::filesystem::create_symlink(tree.Path("elsewhere/stat"), tree.Path("proc/stat"));
  EXPECT_EQ(observer.Observe().reason, "observation_read_failed") << "the last component is never followed";
}

TEST_F(ObserverFixture, RepeatedClockValueFailsOnceThenRecovers) {
  std::uint64_t fixed = 5000;
  LinuxObserver observer(MakeLinuxObservationReader(tree.root()), [&] { return fixed; }, {});
  // With no earlier time to compare, 5000 is accepted. The next call sees 5000 again and fails, so
  // time must rise strictly between accepted samples.
  ASSERT_TRUE(observer.Observe().ok);
  const LinuxObservation repeated = observer.Observe();
  EXPECT_EQ(repeated.reason, "invalid_monotonic_time");
  EXPECT_TRUE(observer.Observe().ok) << "the time check restarts after a failure";

  // Zero lies below the 5000 just accepted and gets the same word as a clock that stands still.
  fixed = 0;
  EXPECT_EQ(observer.Observe().reason, "invalid_monotonic_time");
}

TEST_F(ObserverFixture, ContextChangeDuringReadingIsRefused) {
  int boot_reads = 0;
  auto local = MakeLinuxObservationReader(tree.root());
  LinuxObservationReader reader = [&](LinuxObservationFile file, std::uint64_t limit) {
    // The file test comes first, so the counter moves for boot id reads alone. The second one,
    // within the same Observe call, gets another id.
    if (file == LinuxObservationFile::BootId && ++boot_reads == 2) {
      // The replacement is a well-formed id, so the refusal comes from comparing the two reads and
      // not from the format check.
      return LinuxReadResult{true, "00000000-0000-0000-0000-000000000000\n", "ok"};
    }
    return local(file, limit);
  };
  LinuxObserver observer(reader, [this] { return now += 1; }, {});
  EXPECT_EQ(observer.Observe().reason, "observation_context_changed");
}

TEST(KernelLinuxObserver, ReaderFailuresAndExceptions) {
  std::uint64_t now = 0;
  // Counts up from 1, so neither a zero nor a repeated time can cause the failures below.
  const auto clock = [&] { return ++now; };
  // An empty reader is reported by a reason word instead of raising std::bad_function_call.
  EXPECT_EQ(LinuxObserver({}, clock, {}).Observe().reason, "missing_reader");

  // This reader's word comes through unchanged, whereas a file missing from the fixture tree is
  // reported as the general observation_read_failed.
  LinuxObserver host_missing(
      [](LinuxObservationFile, std::uint64_t) {
        return LinuxReadResult{false, {}, "linux_observation_unavailable_on_host"};
      },
      clock, {});
  EXPECT_EQ(host_missing.Observe().reason, "linux_observation_unavailable_on_host");

  // The return type must be spelled out: a lambda that just throws would be deduced as void and
  // would not fit the reader type.
  LinuxObserver throwing([](LinuxObservationFile, std::uint64_t) -> LinuxReadResult { throw std::runtime_error("x"); },
                         clock, {});
  const LinuxObservation failed = throwing.Observe();
  EXPECT_EQ(failed.reason, "observation_provider_exception");
  EXPECT_EQ(failed.sample.generation, 2u);
}

TEST(KernelLinuxObserver, LostLifecycleFailsBeforeReading) {
  int reads = 0;
  LinuxObserver observer(
      [&](LinuxObservationFile, std::uint64_t) {
        // Counts calls to prove that an empty lifecycle window stops the observation before the
        // first file is touched.
        ++reads;
        return LinuxReadResult{false, {}, "open_failed"};
      },
      [] { return std::uint64_t{1}; }, [] { return std::optional<LinuxLifecycleWindow>(); });
  EXPECT_EQ(observer.Observe().reason, "lifecycle_context_lost");
  EXPECT_EQ(reads, 0);
}

TEST(KernelLinuxObserver, LocalReaderWords) {
  FixtureTree tree;
  tree.Write("proc/stat", std::string(100, '1'));
  // Puts a directory where a regular file is expected, for the not_regular case below.
  std::filesystem::create_directories(tree.Path("sys/devices/system/cpu/online"));
  const std::string& root = tree.root();
  EXPECT_EQ(ReadLinuxObservationBelow(root, LinuxObservationFile::ProcStat, 0).reason, "invalid_read_bound");
  // 65537 is one above 64 KiB; both ends of the permitted range are refused before the file
  // matters.
  EXPECT_EQ(ReadLinuxObservationBelow(root, LinuxObservationFile::ProcStat, 65537).reason, "invalid_read_bound");
  EXPECT_EQ(ReadLinuxObservationBelow(root, static_cast<LinuxObservationFile>(4), 10).reason,
            "unknown_observation_file");
  EXPECT_EQ(ReadLinuxObservationBelow(root, LinuxObservationFile::BootId, 64).reason, "open_failed");
  // O_NONBLOCK | O_NOFOLLOW without O_DIRECTORY still opens a directory read-only.
  EXPECT_EQ(ReadLinuxObservationBelow(root, LinuxObservationFile::OnlineCpus, 64).reason, "not_regular");
  // The file has 100 bytes. A bound of 99 is refused rather than cutting the text short, and a
  // bound of exactly 100 passes.
  EXPECT_EQ(ReadLinuxObservationBelow(root, LinuxObservationFile::ProcStat, 99).reason, "read_too_large");
  const LinuxReadResult exact = ReadLinuxObservationBelow(root, LinuxObservationFile::ProcStat, 100);
  EXPECT_TRUE(exact.ok);
  EXPECT_EQ(exact.reason, "ok");
  EXPECT_EQ(exact.text.size(), 100u);
}

TEST(KernelLinuxObserver, TopologyReadsTwiceAndAgrees) {
  FixtureTree tree;
  tree.Write("sys/devices/system/cpu/online", "0-1\n");
  tree.Write("proc/sys/kernel/random/boot_id", kBootId);
  const auto topology = ReadLinuxCpuTopology(MakeLinuxObservationReader(tree.root()));
  ASSERT_TRUE(topology.has_value());
  EXPECT_TRUE(ValidLinuxCpuTopology(*topology));
  EXPECT_EQ(topology->online_cpus, (CpuSet{0, 1}));

  int online_reads = 0;
  auto local = MakeLinuxObservationReader(tree.root());
  const auto flapping = [&](LinuxObservationFile file, std::uint64_t limit) {
    // The first read says 0-1 and the second says 0. Both are well formed, so the missing result
    // comes from their disagreement.
    if (file == LinuxObservationFile::OnlineCpus && ++online_reads == 2) return LinuxReadResult{true, "0\n", "ok"};
    return local(file, limit);
  };
  EXPECT_FALSE(ReadLinuxCpuTopology(flapping).has_value());
  EXPECT_FALSE(ValidLinuxCpuTopology(LinuxCpuTopology{"short", {0}}));
}

// The real machine: two observations 200 ms apart account every online CPU.
TEST(KernelLinuxObserver, TwoRealObservationsAccountEveryOnlineCpu) {
  // An empty clock, unlike an empty reader, is accepted: the observer then uses a real clock, as
  // the interval check below relies on.
  LinuxObserver observer(&ReadLocalLinuxObservation, {}, {});
  CpuSampler sampler;
  const LinuxObservation first = observer.Observe();
  ASSERT_TRUE(first.ok) << first.reason;
  // One sample has nothing to be subtracted from, so it just sets the starting point; activity
  // needs the second.
  EXPECT_EQ(sampler.Observe(first.sample).reason, "baseline");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const LinuxObservation second = observer.Observe();
  ASSERT_TRUE(second.ok) << second.reason;
  const ActivitySnapshot snapshot = sampler.Observe(second.sample);
  ASSERT_TRUE(snapshot.valid) << snapshot.reason;
  EXPECT_EQ(snapshot.reason, "valid");
  // sleep_for blocks for at least the given time, so a lower bound holds even on a loaded machine.
  // An upper bound would not.
  EXPECT_GE(snapshot.interval_ns, 200'000'000u);
  ASSERT_EQ(snapshot.cores.size(), second.sample.online_cpus.size());
  // Walks the online set in step with the rows, so rows must come in the set's order. The size
  // check above keeps the iterator in range.
  auto cpu = second.sample.online_cpus.begin();
  for (const CoreInterval& row : snapshot.cores) {
    EXPECT_EQ(row.cpu, *cpu++);
    const double sum = row.useful_percent + row.interrupt_percent + row.iowait_percent + row.idle_percent +
                       row.steal_percent;
    // The five shares split the whole interval; the tolerance just absorbs floating-point
    // rounding.
    EXPECT_NEAR(sum, 100.0, 1e-5) << "cpu " << row.cpu;
  }
}

}  // namespace
}  // namespace ostrel::core
