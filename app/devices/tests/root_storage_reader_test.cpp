/*
 * Feeds hand-built root storage records through a fake kernel library and checks what the native
 * reader makes of them. The fixture points the process-wide library directory at the fake's
 * folder, each read runs to completion on the test's thread, and the fake's counters then show how
 * many records were created and destroyed. Refused records must be freed just like accepted ones.
 * The last test needs no library and checks the count limits directly.
 */
#include <diro/devices/diro_root_storage_native.h>
#include <diro/devices/native_library_location.h>
#include <diro/testing/temporary_directory.h>
#include <gtest/gtest.h>

#include "fake_kernel.h"
#include "kernel_records.h"

#include <unistd.h>

#include <functional>
#include <vector>

namespace diro::devices {
namespace {

using platform::runUntilComplete;
using testing::FakeKernel;
using testing::RecordBytes;
using testing::rootStorageRecord;
namespace field = testing::root_storage;

const std::filesystem::path kFakeDirectory = DEVICES_FAKE_KERNEL_DIR;

constexpr std::uint64_t kTwoTo53 = 1ull << 53;

class RootStorageReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { setNativeLibraryDirectory(kFakeDirectory); }
  // The directory is shared by the whole process, so it is cleared here; otherwise the next test
  // would inherit it, including the empty folder that one test sets.
  void TearDown() override { setNativeLibraryDirectory(std::nullopt); }

  std::optional<DiroRootStorage> readWith(const RecordBytes& record) {
    fake.setRootStorage(record.bytes());
    return runUntilComplete(readDiroRootStorageNative());
  }

  // The counters add up over the life of one fake, so `created` is the total so far, not the
  // number since the last check. A foreign destroy is counted apart, so it cannot stand in for a
  // missing one.
  void expectEveryRecordFreedOnce(long created) {
    const auto counts = fake.counts();
    EXPECT_EQ(counts.rootStorageCreates, created);
    EXPECT_EQ(counts.rootStorageDestroys, created);
    EXPECT_EQ(counts.foreignDestroys, 0);
  }

  // Opened by the same directory and file name that SetUp gives the reader, so that records set
  // here are the ones it reads.
  FakeKernel fake{kFakeDirectory / kOstrelKernelLibraryName};
};

struct StorageCase {
  const char* name;
  std::function<RecordBytes()> record;
  std::optional<DiroRootStorage> expected;
};

// Starts from a valid 1000/400 record, so the one change made is the only reason for a refusal.
RecordBytes changed(std::function<void(RecordBytes&)> change) {
  RecordBytes record = rootStorageRecord(1000, 400);
  change(record);
  return record;
}

TEST_F(RootStorageReaderTest, EveryRecordIsCheckedAndFreedOnce) {
  // The limits are tested from both sides: available may equal total, but 101 of 100 is refused; a
  // total of 2^53 - 1 passes and 2^53 does not.
  const std::vector<StorageCase> cases = {
      {"valid", [] { return rootStorageRecord(1000, 400); }, DiroRootStorage::fromCounts(1000, 400)},
      {"nothing available", [] { return rootStorageRecord(100, 0); },
       DiroRootStorage::fromCounts(100, 0)},
      {"more available than total", [] { return rootStorageRecord(100, 101); }, std::nullopt},
      {"total 0", [] { return rootStorageRecord(0, 0); }, std::nullopt},
      {"total 2^53", [] { return rootStorageRecord(kTwoTo53, 0); }, std::nullopt},
      {"total 2^53 - 1", [] { return rootStorageRecord(kTwoTo53 - 1, kTwoTo53 - 1); },
       DiroRootStorage::fromCounts(kTwoTo53 - 1, kTwoTo53 - 1)},
      {"total with the top bit", [] { return rootStorageRecord(1ull << 63, 0); }, std::nullopt},
      {"available with the top bit", [] { return rootStorageRecord(1000, 1ull << 63); },
       std::nullopt},
      {"status 1", [] { return changed([](auto& r) { r.u32(field::kStatus, 1); }); },
       std::nullopt},
      {"size 40",
       [] { return changed([](auto& r) { r.u32(field::kSize, 40).resize(40); }); }, std::nullopt},
      {"ABI version 2", [] { return changed([](auto& r) { r.u32(field::kAbi, 2); }); },
       std::nullopt},
      {"reserved word set", [] { return changed([](auto& r) { r.u32(field::kReserved, 7); }); },
       std::nullopt},
      {"short record",
       [] { return changed([](auto& r) { r.u32(field::kSize, 8).resize(8); }); }, std::nullopt},
  };
  long created = 0;
  for (const auto& storageCase : cases) {
    SCOPED_TRACE(storageCase.name);
    EXPECT_EQ(readWith(storageCase.record()), storageCase.expected);
    expectEveryRecordFreedOnce(++created);
    // The library is called on a background worker, never on the main loop.
    EXPECT_NE(fake.counts().lastThread, 0);
    EXPECT_NE(fake.counts().lastThread, static_cast<long>(gettid()));
  }
}

TEST_F(RootStorageReaderTest, NullRecordGivesNothingWithNothingToFree) {
  EXPECT_EQ(readWith(RecordBytes(0)), std::nullopt);
  expectEveryRecordFreedOnce(0);
}

TEST_F(RootStorageReaderTest, MissingLibraryOrExportsGiveNothing) {
  // A valid record is in place, so an empty result can only come from the failed lookup.
  fake.setRootStorage(rootStorageRecord(1000, 400).bytes());
  diro::testing::TemporaryDirectory empty("diro-kernel-dir");
  setNativeLibraryDirectory(empty.path());
  EXPECT_EQ(runUntilComplete(readDiroRootStorageNative()), std::nullopt);
  EXPECT_EQ(readDiroRootStorageLibrary(std::filesystem::path(DEVICES_KERNEL_WITHOUT_ROOT_STORAGE_DIR) /
                                       kOstrelKernelLibraryName),
            std::nullopt);
  expectEveryRecordFreedOnce(0);
}

TEST(DiroRootStorageTest, CountsOutsideTheirRangesAreRefused) {
  EXPECT_TRUE(DiroRootStorage::fromCounts(1, 1));
  EXPECT_FALSE(DiroRootStorage::fromCounts(-1, 0));
  EXPECT_FALSE(DiroRootStorage::fromCounts(10, -1));
  EXPECT_FALSE(DiroRootStorage::fromCounts(kRootStorageMaxBytes + 1, 0));
}

}  // namespace
}  // namespace diro::devices
