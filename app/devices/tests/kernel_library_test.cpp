// The readers against the real kernel library built beside them.
#include <diro/devices/diro_root_storage_native.h>
#include <diro/devices/native_library_location.h>
#include <diro/devices/ostrel_kernel_native.h>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace diro::devices {
namespace {

using platform::runUntilComplete;

// The online CPUs as the kernel lists them ("0-3,5").
std::vector<int> onlineCpus() {
  // "0-3,5" gives 0, 1, 2, 3, 5. If the file can't be opened the list stays empty and so does the
  // result, which the caller has to check.
  std::ifstream file("/sys/devices/system/cpu/online");
  std::string list;
  std::getline(file, list);
  std::vector<int> cpus;
  std::stringstream ranges(list);
  std::string range;
  while (std::getline(ranges, range, ',')) {
    const auto dash = range.find('-');
    const int first = std::stoi(range.substr(0, dash));
    // A part without a dash is a range of one: "5" runs from 5 to 5.
    const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
    for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
  }
  return cpus;
}

// Accepts a double only; an integer or bool under the key counts as missing. The failure doesn't
// stop the test, and the NAN returned makes a sum built from it fail its comparison too.
double realValue(const OstrelKernelObservation& observation, const std::string& key) {
  const OstrelKernelValue* value = observation.find(key);
  if (!value || !std::holds_alternative<double>(*value)) {
    ADD_FAILURE() << "no real value at " << key;
    return NAN;
  }
  return std::get<double>(*value);
}

// The library directory is a setting of the whole process, so TearDown puts the default back for
// tests that run later.
class KernelLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { setNativeLibraryDirectory(std::filesystem::path(DEVICES_KERNEL_LIBRARY_DIR)); }
  void TearDown() override { setNativeLibraryDirectory(std::nullopt); }
};

TEST_F(KernelLibraryTest, FirstSnapshotIsABaselineAndTheNextAValidInterval) {
  // A baseline is expected because nothing has been read before; an earlier snapshot in the same
  // process could change this status and the sequence number 2 checked below.
  const auto first = runUntilComplete(readOstrelKernelNative());
  EXPECT_EQ(first.status(), "baseline");
  EXPECT_TRUE(first.values().empty());

  // Every online CPU must account at least one more clock tick (10 ms) before the interval is
  // valid; the kernel counts them in real time.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto second = runUntilComplete(readOstrelKernelNative());
  ASSERT_EQ(second.status(), "valid");

  const std::vector<int> cpus = onlineCpus();
  ASSERT_FALSE(cpus.empty());
  // Five header values and six per CPU: four online CPUs make 29.
  ASSERT_EQ(second.values().size(), 5u + 6u * cpus.size());
  EXPECT_EQ(*second.find("kernel.observation.api"), OstrelKernelValue(std::int64_t{1}));
  EXPECT_EQ(*second.find("kernel.observation.generation"), OstrelKernelValue(std::int64_t{1}));
  EXPECT_EQ(*second.find("kernel.observation.sequence"), OstrelKernelValue(std::int64_t{2}));
  const auto interval = std::get<std::int64_t>(*second.find("kernel.observation.interval_ns"));
  // The bound stays 50 ms under the sleep, which leaves room for the two snapshots not being taken
  // exactly 300 ms apart.
  EXPECT_GE(interval, 250'000'000);
  EXPECT_GT(std::get<std::int64_t>(*second.find("kernel.observation.monotonic_ns")), interval);

  // Rows follow in ascending CPU order, keyed by the CPU number.
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    const std::string prefix = "cpu.core" + std::to_string(cpus[i]);
    SCOPED_TRACE(prefix);
    // The first value of row i sits at 5 + 6 * i, so the second CPU listed starts at index 11
    // whatever its number is.
    EXPECT_EQ(second.values()[5 + 6 * i].first, prefix + ".useful_percent");
    double sum = 0;
    for (const char* suffix : {".useful_percent", ".interrupt_percent", ".iowait_percent",
                               ".idle_percent", ".steal_percent"}) {
      sum += realValue(second, prefix + suffix);
    }
    EXPECT_NEAR(sum, 100.0, 0.00001);
    // Only presence and type are checked, since the test has no value of its own to compare with.
    const OstrelKernelValue* allowed = second.find(prefix + ".sampling_allowed");
    ASSERT_TRUE(allowed);
    EXPECT_TRUE(std::holds_alternative<bool>(*allowed));
  }
}

TEST_F(KernelLibraryTest, RootStorageIsTheCapacityOfTheRootFileSystem) {
  struct statvfs before {};
  ASSERT_EQ(statvfs("/", &before), 0);
  const auto storage = runUntilComplete(readDiroRootStorageNative());
  struct statvfs after {};
  ASSERT_EQ(statvfs("/", &after), 0);

  ASSERT_TRUE(storage);
  // statvfs counts f_blocks in units of f_frsize, not f_bsize. The total is compared exactly,
  // without the slack given to the free space.
  EXPECT_EQ(storage->totalBytes(), static_cast<std::int64_t>(before.f_frsize * before.f_blocks));
  // Other programs write meanwhile: the free space lies between the two readings, give or take.
  const auto availableBefore = static_cast<std::int64_t>(before.f_frsize * before.f_bavail);
  const auto availableAfter = static_cast<std::int64_t>(after.f_frsize * after.f_bavail);
  // 256 MiB. Free space may grow or shrink between the two readings, so min and max pick the ends
  // of the range before the slack widens it.
  const std::int64_t slack = 256ll << 20;
  EXPECT_GE(storage->availableBytes(), std::min(availableBefore, availableAfter) - slack);
  EXPECT_LE(storage->availableBytes(), std::max(availableBefore, availableAfter) + slack);
}

}  // namespace
}  // namespace diro::devices
