/*
 * Runs the kernel snapshot reader against a fake library that hands out records built byte by
 * byte, and checks what the reader makes of them, on which thread it calls the library and that it
 * gives the records back. A test stores a record in the fake, runs a read to its end and compares
 * the observation, then looks at the fake's counters. Reads through the free function share one
 * reader, which TearDown closes; tests of overlapping reads and of closing create an adapter of
 * their own and close it themselves.
 */
#include <diro/devices/diro_ostrel_linux.h>
#include <diro/devices/native_library_location.h>
#include <diro/devices/ostrel_kernel_native.h>
#include <diro/testing/temporary_directory.h>
#include <gtest/gtest.h>

#include "fake_kernel.h"
#include "kernel_records.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace diro::devices {
namespace {

using platform::runUntilComplete;
using platform::Task;
using testing::FakeKernel;
using testing::RecordBytes;
using testing::SnapshotRow;
using testing::validSnapshot;
namespace field = testing::snapshot;

const std::filesystem::path kFakeDirectory = DEVICES_FAKE_KERNEL_DIR;
// Must stay below kFakeDirectory: globals of one source file are initialised in the order they are
// written. The fake carries the real library's file name, so the reader finds it by directory
// alone.
const std::filesystem::path kFakeLibrary = kFakeDirectory / kOstrelKernelLibraryName;

// Points the reader at the fake library for the length of one test and gives every test its own
// counters.
class KernelSnapshotReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { setNativeLibraryDirectory(kFakeDirectory); }
  void TearDown() override {
    // Ends the reader shared by the free functions, so the next test starts with a new one. The
    // fake is still alive here, because the fixture's members are destroyed after TearDown.
    runUntilComplete(closeOstrelKernelNative());
    setNativeLibraryDirectory(std::nullopt);
  }

  // The record has to be in the fake before the read starts. An empty record makes the fake hand
  // out null, which NullRecordIsUnavailableWithNothingToFree relies on.
  OstrelKernelObservation readWith(const RecordBytes& record) {
    fake.setSnapshot(record.bytes());
    return runUntilComplete(readOstrelKernelNative());
  }

  // Every record handed out came back once, through the library's own destroy.
  void expectEveryRecordFreedOnce(long created) {
    // `created` is the total since the test began, not the number made by the last read: a second
    // read in the same test expects 2.
    const auto counts = fake.counts();
    EXPECT_EQ(counts.snapshotCreates, created);
    EXPECT_EQ(counts.snapshotDestroys, created);
    EXPECT_EQ(counts.foreignDestroys, 0);
  }

  // Built before SetUp runs, and anew for each test, so the counts start at zero.
  FakeKernel fake{kFakeLibrary};
};

// The gaps in the numbering tell a row's index from its CPU number. The defaults left in place add
// up to a valid row: 30 + 5 + 5 + 55 + 5 = 100.
std::vector<SnapshotRow> threeCpus() { return {{0}, {2}, {5}}; }

// CPUs 0 to count - 1.
std::vector<SnapshotRow> cpus(std::uint32_t count) {
  // With 256 CPUs the rows fill the record to its last byte: 56 + 48 * 256 = 12344.
  std::vector<SnapshotRow> rows;
  for (std::uint32_t cpu = 0; cpu < count; ++cpu) rows.push_back({cpu});
  return rows;
}

// Holds a function instead of the bytes, so a record is built when its case runs and no two cases
// share one.
struct RecordCase {
  const char* name;
  std::function<RecordBytes()> record;
  std::string_view status;
};

// Changes one thing in a record that would otherwise pass, so a rejection can be put down to that
// change.
RecordBytes validWith(const std::function<void(RecordBytes&)>& change) {
  RecordBytes record = validSnapshot(threeCpus());
  change(record);
  return record;
}

// The row follows a good one for CPU 0, so it needs another CPU number; with 0 it would be
// rejected as a duplicate and hide what the case is about.
RecordBytes validWithRow(SnapshotRow row) { return validSnapshot({{0}, row}); }

// Built on the first call and kept, so the reference stays good for the rest of the run. Limits
// come in pairs where both sides matter, such as CPU 4095 accepted and 4096 refused.
const std::vector<RecordCase>& recordCases() {
  static const std::vector<RecordCase> cases = {
      {"baseline", [] { return testing::snapshotRecord(1); }, "baseline"},
      {"denied", [] { return testing::snapshotRecord(3); }, "denied"},
      {"unavailable status", [] { return testing::snapshotRecord(2); }, "unavailable"},
      {"unknown status 4", [] { return testing::snapshotRecord(4); }, "unavailable"},
      {"baseline with rows",
       [] { return testing::snapshotRecord(1).u32(field::kCoreCount, 3); }, "unavailable"},
      {"ABI version 2", [] { return validWith([](auto& r) { r.u32(field::kAbi, 2); }); },
       "unavailable"},
      {"size 12343", [] { return validWith([](auto& r) { r.u32(field::kSize, 12343); }); },
       "unavailable"},
      {"size 12345", [] { return validWith([](auto& r) { r.u32(field::kSize, 12345); }); },
       "unavailable"},
      {"API version 2", [] { return validWith([](auto& r) { r.u32(field::kApi, 2); }); },
       "unavailable"},
      {"reserved word set",
       [] { return validWith([](auto& r) { r.u32(field::kReserved, 1); }); }, "unavailable"},
      {"257 cores", [] { return validWith([](auto& r) { r.u32(field::kCoreCount, 257); }); },
       "unavailable"},
      {"valid without rows",
       [] { return validWith([](auto& r) { r.u32(field::kCoreCount, 0); }); }, "unavailable"},
      {"interval 0", [] { return validWith([](auto& r) { r.u64(field::kInterval, 0); }); },
       "unavailable"},
      {"generation with the top bit",
       [] { return validWith([](auto& r) { r.u64(field::kGeneration, 1ull << 63); }); },
       "unavailable"},
      {"sequence 0", [] { return validWith([](auto& r) { r.u64(field::kSequence, 0); }); },
       "unavailable"},
      {"sequence with the top bit",
       [] { return validWith([](auto& r) { r.u64(field::kSequence, 1ull << 63); }); },
       "unavailable"},
      {"monotonic time with the top bit",
       [] { return validWith([](auto& r) { r.u64(field::kMonotonic, ~0ull); }); },
       "unavailable"},
      {"interval with the top bit",
       [] { return validWith([](auto& r) { r.u64(field::kInterval, 1ull << 63); }); },
       "unavailable"},
      {"256 cores", [] { return validSnapshot(cpus(256)); }, "valid"},
      {"rows past the count are not read",
       [] {
         // The row at index 3 repeats CPU 0, has a sampling flag of 7 and a negative share, so
         // reading it would spoil the record; the core count still says 3. putRow returns a
         // reference to the local record, but the lambda's deduced return type drops the reference
         // and returns a copy.
         RecordBytes record = validSnapshot(threeCpus());
         return testing::putRow(record, 3, {0, 7, -1.0, 0.0, 0.0, 0.0, 0.0});
       },
       "valid"},
      {"monotonic time 0",
       [] { return validWith([](auto& r) { r.u64(field::kMonotonic, 0); }); }, "unavailable"},
      {"same CPU twice", [] { return validSnapshot({{3}, {3}}); }, "unavailable"},
      {"CPU 4096", [] { return validWithRow({4096}); }, "unavailable"},
      {"CPU 4095", [] { return validWithRow({4095}); }, "valid"},
      {"sampling allowed 2", [] { return validWithRow({1, 2}); }, "unavailable"},
      {"percentage below 0",
       [] { return validWithRow({1, 1, -0.0001, 5.0, 5.0, 90.0001, 0.0}); }, "unavailable"},
      {"percentage above 100",
       [] { return validWithRow({1, 1, 100.0001, 0.0, 0.0, 0.0, -0.0001}); }, "unavailable"},
      {"not a number",
       [] { return validWithRow({1, 1, std::nan(""), 0.0, 0.0, 100.0, 0.0}); }, "unavailable"},
      {"infinite",
       [] {
         // Goes in as CPU 1 with the other shares at 0, so the sum is infinite as well.
         return validWithRow({1, 1, std::numeric_limits<double>::infinity(), 0.0, 0.0, 0.0, 0.0});
       },
       "unavailable"},
      {"sum 100.00002", [] { return validWithRow({1, 1, 30.00002, 5.0, 5.0, 55.0, 5.0}); },
       "unavailable"},
      {"sum off by 0.000001", [] { return validWithRow({1, 1, 30.000001, 5.0, 5.0, 55.0, 5.0}); },
       "valid"},
      {"a bad row after good ones",
       [] { return validSnapshot({{0}, {1}, {2, 1, 50.0, 0.0, 0.0, 0.0, 0.0}}); },
       "unavailable"},
  };
  return cases;
}

TEST_F(KernelSnapshotReaderTest, EveryRecordIsCheckedAndFreedOnce) {
  long created = 0;
  for (const auto& recordCase : recordCases()) {
    SCOPED_TRACE(recordCase.name);
    // The cases go through the same shared reader one after another, so a refused record must not
    // keep the next from being read.
    const auto observation = readWith(recordCase.record());
    ++created;
    EXPECT_EQ(observation.status(), recordCase.status);
    // Baseline and denied land here too: they are proper answers, but carry no values.
    if (!observation.isValid()) {
      EXPECT_TRUE(observation.values().empty());
    }
    // Checked inside the loop, so a record that isn't given back is reported under the name of its
    // case.
    expectEveryRecordFreedOnce(created);
  }
  EXPECT_EQ(fake.counts().lastMode, 1u);
}

TEST_F(KernelSnapshotReaderTest, ValidRecordMapsHeaderAndRowsByCpuNumber) {
  const auto observation =
      readWith(validSnapshot({{0, 1, 10.5, 1.5, 2.0, 86.0, 0.0}, {2, 0}, {5}}));
  ASSERT_TRUE(observation.isValid());
  std::vector<std::string> keys;
  for (const auto& [key, value] : observation.values()) keys.push_back(key);
  ASSERT_EQ(keys.size(), 5u + 6u * 3u);
  // Eleven keys are the five of the header and the six of the first row, in the order they must
  // appear.
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 11),
            (std::vector<std::string>{
                "kernel.observation.api", "kernel.observation.generation",
                "kernel.observation.sequence", "kernel.observation.monotonic_ns",
                "kernel.observation.interval_ns", "cpu.core0.useful_percent",
                "cpu.core0.interrupt_percent", "cpu.core0.iowait_percent",
                "cpu.core0.idle_percent", "cpu.core0.steal_percent", "cpu.core0.sampling_allowed"}));
  // Index 11 is 5 + 6 * 1 and index 17 is 5 + 6 * 2: CPUs 2 and 5 take the second and third places
  // with no room left for the missing ones.
  EXPECT_EQ(keys[11], "cpu.core2.useful_percent");
  EXPECT_EQ(keys[17], "cpu.core5.useful_percent");
  for (const auto& key : keys) {
    // The closing dot keeps "cpu.core1." from also matching a name like cpu.core10.
    for (const char* absent : {"cpu.core1.", "cpu.core3.", "cpu.core4."}) {
      EXPECT_EQ(key.find(absent), std::string::npos) << key;
    }
  }

  // Variants are equal only if they hold the same type as well as the same value, so the integer
  // type is spelled out.
  EXPECT_EQ(*observation.find("kernel.observation.api"), OstrelKernelValue(std::int64_t{1}));
  EXPECT_EQ(*observation.find("kernel.observation.sequence"), OstrelKernelValue(std::int64_t{2}));
  EXPECT_EQ(*observation.find("kernel.observation.interval_ns"),
            OstrelKernelValue(std::int64_t{250'000'000}));
  EXPECT_EQ(*observation.find("cpu.core0.useful_percent"), OstrelKernelValue(10.5));
  EXPECT_EQ(*observation.find("cpu.core0.idle_percent"), OstrelKernelValue(86.0));
  EXPECT_EQ(*observation.find("cpu.core0.sampling_allowed"), OstrelKernelValue(true));
  EXPECT_EQ(*observation.find("cpu.core2.sampling_allowed"), OstrelKernelValue(false));
}

TEST_F(KernelSnapshotReaderTest, RecordsShorterThanTheSnapshotAreNotReadPastTheirSize) {
  // Under AddressSanitizer, reading a field past the claimed size would stop the test.
  RecordBytes shortRecord = testing::snapshotRecord(0);
  // Sixteen bytes end after the API version, so the core count at offset 48 is already outside the
  // record.
  shortRecord.u32(field::kSize, 16).resize(16);
  EXPECT_EQ(readWith(shortRecord).status(), "unavailable");
  RecordBytes headerOnly = testing::snapshotRecord(0);
  // Here only the ABI and size words exist; even the status at offset 8 must not be touched.
  headerOnly.u32(field::kAbi, 2).u32(field::kSize, 8).resize(8);
  EXPECT_EQ(readWith(headerOnly).status(), "unavailable");
  // Being refused for its size doesn't excuse a record from being given back.
  expectEveryRecordFreedOnce(2);
}

TEST_F(KernelSnapshotReaderTest, NullRecordIsUnavailableWithNothingToFree) {
  EXPECT_EQ(readWith(RecordBytes(0)).status(), "unavailable");
  // The library handed out nothing, so calling its destroy here would show as a count of 1.
  expectEveryRecordFreedOnce(0);
  // The worker stays healthy: the next record is read by the same reader.
  EXPECT_EQ(readWith(testing::snapshotRecord(1)).status(), "baseline");
}

TEST_F(KernelSnapshotReaderTest, ConsecutiveReadsAreAnsweredByOneLongLivedWorker) {
  fake.setSnapshot(testing::snapshotRecord(1).bytes());
  EXPECT_EQ(runUntilComplete(readOstrelKernelNative()).status(), "baseline");
  // Taken between the two reads to keep the first one's thread number, which the second read
  // overwrites.
  const auto first = fake.counts();
  fake.setSnapshot(validSnapshot(threeCpus()).bytes());
  const auto second = runUntilComplete(readOstrelKernelNative());
  EXPECT_TRUE(second.isValid());
  EXPECT_EQ(second.values().size(), 5u + 6u * 3u);
  const auto counts = fake.counts();

  // The library is called on the worker, never on the main loop, and the same worker stays.
  EXPECT_NE(first.lastThread, 0);
  // gettid names the test's own thread, the one that waits in runUntilComplete.
  EXPECT_NE(first.lastThread, static_cast<long>(gettid()));
  EXPECT_EQ(counts.lastThread, first.lastThread);
  // The name fills the 15 characters that Linux allows a thread besides the closing zero.
  EXPECT_STREQ(counts.lastThreadName, "ostrel-kernel-w");
  expectEveryRecordFreedOnce(2);
}

TEST_F(KernelSnapshotReaderTest, ConcurrentReadsShareOneRequest) {
  fake.setSnapshot(validSnapshot(threeCpus()).bytes());
  auto adapter = OstrelKernelAdapter::create(kFakeLibrary);
  // The adapter comes in as a parameter, not a capture: a coroutine copies its parameters into its
  // own frame, while captures live in the lambda object.
  auto both = [](std::shared_ptr<OstrelKernelAdapter> adapter)
      -> Task<std::pair<OstrelKernelObservation, OstrelKernelObservation>> {
    // Both reads are made before either is awaited, so the second finds the first still
    // unanswered.
    auto first = adapter->read();
    auto second = adapter->read();
    auto firstResult = co_await std::move(first);
    auto secondResult = co_await std::move(second);
    co_return std::make_pair(firstResult, secondResult);
  };
  auto [first, second] = runUntilComplete(both(adapter));
  EXPECT_TRUE(first.isValid());
  EXPECT_EQ(first, second);
  // Two answers but a single record created, which shows that the second read joined the first.
  expectEveryRecordFreedOnce(1);

  // Once answered, the next read is a new request to the same worker.
  EXPECT_TRUE(runUntilComplete(adapter->read()).isValid());
  expectEveryRecordFreedOnce(2);
  // TearDown closes the shared reader, not this adapter.
  runUntilComplete(adapter->close());
}

TEST_F(KernelSnapshotReaderTest, ClosedReaderAnswersUnavailableAndDrainsOnce) {
  fake.setSnapshot(testing::snapshotRecord(1).bytes());
  auto adapter = OstrelKernelAdapter::create(kFakeLibrary);
  EXPECT_EQ(runUntilComplete(adapter->read()).status(), "baseline");

  // The second close is asked for before the first is awaited, and both have to finish.
  auto closeTwice = [](std::shared_ptr<OstrelKernelAdapter> adapter) -> Task<void> {
    auto first = adapter->close();
    auto second = adapter->close();
    co_await std::move(first);
    co_await std::move(second);
  };
  runUntilComplete(closeTwice(adapter));
  EXPECT_TRUE(adapter->closed());
  // Answered at once: no main-loop iteration is needed.
  EXPECT_EQ(runUntilComplete(adapter->read(), std::chrono::milliseconds(0)).status(),
            "unavailable");
  // Still 1: the read after closing never reached the library.
  expectEveryRecordFreedOnce(1);
}

TEST_F(KernelSnapshotReaderTest, CloseWaitsForTheReadInFlightAndStillFreesItsRecord) {
  fake.setSnapshot(testing::snapshotRecord(1).bytes());
  auto adapter = OstrelKernelAdapter::create(kFakeLibrary);
  // A finished read first, so the worker is known to answer before close is put to the test.
  EXPECT_EQ(runUntilComplete(adapter->read()).status(), "baseline");

  auto readThenClose = [](std::shared_ptr<OstrelKernelAdapter> adapter)
      -> Task<OstrelKernelObservation> {
    auto read = adapter->read();  // the request is on its way to the worker
    auto close = adapter->close();
    // Close is awaited ahead of the read, so it has to finish without anyone having collected the
    // read's answer.
    co_await std::move(close);
    // Closed while it was in flight: its answer is no longer used.
    auto observation = co_await std::move(read);
    co_return observation;
  };
  // The fake would have answered "baseline"; closing turns that into "unavailable" even though the
  // worker fetched the record. The count of 2 below shows that the unused record was freed as
  // well.
  EXPECT_EQ(runUntilComplete(readThenClose(adapter)).status(), "unavailable");
  expectEveryRecordFreedOnce(2);
}

TEST_F(KernelSnapshotReaderTest, ReaderWithoutTheLibraryTriesAgainOnTheNextCall) {
  // An empty directory, so there is no library to load until the link is made further down.
  diro::testing::TemporaryDirectory directory("diro-kernel-dir");
  setNativeLibraryDirectory(directory.path());
  fake.setSnapshot(testing::snapshotRecord(1).bytes());
  EXPECT_EQ(runUntilComplete(readOstrelKernelNative()).status(), "unavailable");
  // Asked twice, so that a failed attempt is followed by another failure as well as by the success
  // below.
  EXPECT_EQ(runUntilComplete(readOstrelKernelNative()).status(), "unavailable");

  // The library turns up: the next call builds a new reader and finds it.
  std::filesystem::create_symlink(kFakeLibrary, directory / kOstrelKernelLibraryName);
  EXPECT_EQ(runUntilComplete(readOstrelKernelNative()).status(), "baseline");
  // One record for three reads: the two that failed found no library to create one.
  expectEveryRecordFreedOnce(1);
}

TEST_F(KernelSnapshotReaderTest, LibraryWithoutTheSnapshotExportsClosesTheReader) {
  const std::filesystem::path partial =
      std::filesystem::path(DEVICES_KERNEL_WITHOUT_SNAPSHOT_DIR) / kOstrelKernelLibraryName;
  auto adapter = OstrelKernelAdapter::create(partial);
  EXPECT_EQ(runUntilComplete(adapter->read()).status(), "unavailable");
  // The failed read closed the adapter by itself; the close() that follows must still finish on a
  // reader that is closed already.
  EXPECT_TRUE(adapter->closed());
  runUntilComplete(adapter->close());

  // The same library reached through the shared reader, which looks it up by directory.
  setNativeLibraryDirectory(partial.parent_path());
  EXPECT_EQ(runUntilComplete(readOstrelKernelNative()).status(), "unavailable");
}

TEST_F(KernelSnapshotReaderTest, BuildingTheCollectorOpensNothingAndItsSourcesAreTheReaders) {
  // Both records are ready before the collector is built, so the zero counts below mean that it
  // asked for nothing, not that there was nothing to get.
  fake.setSnapshot(testing::snapshotRecord(1).bytes());
  fake.setRootStorage(testing::rootStorageRecord(1000, 10).bytes());
  DiroOstrelLinuxCollector collector;
  EXPECT_EQ(collector.procRoot(), "/proc");
  EXPECT_EQ(collector.sysRoot(), "/sys");
  EXPECT_EQ(collector.releaseFile(), "/etc/os-release");
  EXPECT_EQ(fake.counts().snapshotCreates, 0);
  EXPECT_EQ(fake.counts().rootStorageCreates, 0);

  // The first pair of parentheses fetches the source, the second calls it to start a read.
  EXPECT_EQ(runUntilComplete(collector.kernelSource()()).status(), "baseline");
  EXPECT_EQ(runUntilComplete(collector.rootStorageSource()()), DiroRootStorage::fromCounts(1000, 10));
  expectEveryRecordFreedOnce(1);
  // Root-storage records have counters of their own, which expectEveryRecordFreedOnce doesn't look
  // at.
  EXPECT_EQ(fake.counts().rootStorageDestroys, 1);
}

// Uses no fixture, so it clears the directory itself before asking for the default.
TEST(NativeLibraryLocationTest, DefaultIsTheLibDirectoryBesideTheResolvedProgram) {
  setNativeLibraryDirectory(std::nullopt);
  // /proc/self/exe is a link to the running program; canonical follows it, so the expected path is
  // beside the real file and not beside a link to it.
  const auto program = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(nativeLibraryDirectory(), program.parent_path() / "lib");
  EXPECT_EQ(ostrelKernelLibraryPath(), program.parent_path() / "lib" / "libvorn_ostrel_kernel.so");
}

}  // namespace
}  // namespace diro::devices
