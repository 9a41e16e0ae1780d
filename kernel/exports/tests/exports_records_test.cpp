// The exported functions of the shared library, read back byte by byte at the documented
// little-endian offsets.
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>

#include "ostrel/kernel_exports.h"

namespace {

// Assembles the value byte by byte, lowest byte first, so the result depends on neither the host's
// byte order nor the alignment of the offset. For example, bytes 0x38 0x30 0 0 at offset 4 give
// 0x3038, which is 12344. T must be at most 8 bytes wide to fit the accumulator.
template <typename T>
T At(const void* record, std::size_t offset) {
  const auto* bytes = static_cast<const unsigned char*>(record) + offset;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  if constexpr (std::is_same_v<T, double>) {
    // The collected bits are the double's representation, so they are copied; a cast would convert
    // them as an integer's value.
    double d;
    std::memcpy(&d, &value, sizeof(d));
    return d;
  } else {
    return static_cast<T>(value);
  }
}

// A 56-byte header comes before rows of 48 bytes. Row(256) is 56 + 12288 = 12344, the end of the
// record.
std::size_t Row(std::size_t n) { return 56 + 48 * n; }

// The process-wide service starts on the first call, so the order of these checks matters:
// denied calls first, then the first and second mode-1 observations.
TEST(KernelExports, SnapshotRecordsInOrder) {
  for (const std::uint32_t mode : {0u, 2u}) {
    OstrelNativeSnapshotV1* denied = ostrel_kernel_snapshot_create_v1(mode);
    ASSERT_NE(denied, nullptr);
    EXPECT_EQ(At<std::uint32_t>(denied, 0), 1u);
    EXPECT_EQ(At<std::uint32_t>(denied, 4), 12344u);
    EXPECT_EQ(At<std::uint32_t>(denied, 8), 3u);
    EXPECT_EQ(At<std::uint32_t>(denied, 12), 1u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(denied);
    bool zero = true;
    for (std::size_t i = 16; i < 12344; ++i) zero = zero && bytes[i] == 0;
    EXPECT_TRUE(zero);
    ostrel_kernel_snapshot_destroy_v1(denied);
  }

  OstrelNativeSnapshotV1* first = ostrel_kernel_snapshot_create_v1(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(At<std::uint32_t>(first, 8), 1u) << "baseline";
  EXPECT_EQ(At<std::uint64_t>(first, 16), 1u) << "generation";
  EXPECT_EQ(At<std::uint64_t>(first, 24), 1u) << "sequence: the denied calls did not advance it";
  EXPECT_GT(At<std::uint64_t>(first, 32), 0u) << "monotonic time";
  EXPECT_EQ(At<std::uint64_t>(first, 40), 0u) << "interval";
  EXPECT_EQ(At<std::uint32_t>(first, 48), 0u) << "core count";
  ostrel_kernel_snapshot_destroy_v1(first);

  // 200 ms lets every online CPU account more ticks.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  OstrelNativeSnapshotV1* second = ostrel_kernel_snapshot_create_v1(1);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(At<std::uint32_t>(second, 8), 0u) << "valid";
  EXPECT_EQ(At<std::uint64_t>(second, 24), 2u);
  EXPECT_GT(At<std::uint64_t>(second, 40), 0u);
  const std::uint32_t count = At<std::uint32_t>(second, 48);
  EXPECT_EQ(count, std::thread::hardware_concurrency());
  // Bounds the count before it serves as a row index: the last row allowed starts at Row(255) =
  // 12296 and ends with the record.
  ASSERT_LE(count, 256u);
  EXPECT_EQ(At<std::uint32_t>(second, 52), 0u) << "reserved";
  std::uint32_t previous = 0;
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::uint32_t cpu = At<std::uint32_t>(second, Row(n));
    EXPECT_LE(cpu, 4095u);
    // The first row has no predecessor, and CPU 0 would fail a strict comparison with the initial
    // 0.
    if (n > 0) {
      EXPECT_GT(cpu, previous) << "ascending and unique";
    }
    previous = cpu;
    EXPECT_LE(At<std::uint32_t>(second, Row(n) + 4), 1u);
    double sum = 0;
    // Adds the five doubles at row offsets 8, 16, 24, 32 and 40, the shares of one CPU's interval;
    // floating-point rounding is why the sum gets a tolerance.
    for (std::size_t field = 8; field <= 40; field += 8) sum += At<double>(second, Row(n) + field);
    EXPECT_NEAR(sum, 100.0, 1e-5) << "cpu " << cpu;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(second);
  bool tail_zero = true;
  // With 4 CPUs this scans bytes 248 to 12343; with 256 rows there is no tail and the check holds
  // trivially.
  for (std::size_t i = Row(count); i < 12344; ++i) tail_zero = tail_zero && bytes[i] == 0;
  EXPECT_TRUE(tail_zero) << "rows past core_count are zero";
  ostrel_kernel_snapshot_destroy_v1(second);

  ostrel_kernel_snapshot_destroy_v1(nullptr);
}

TEST(KernelExports, RootStorageRecord) {
  DiroRootStorageV1* record = diro_root_storage_create_v1();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(At<std::uint32_t>(record, 0), 1u);
  EXPECT_EQ(At<std::uint32_t>(record, 4), 32u);
  EXPECT_EQ(At<std::uint32_t>(record, 12), 0u);
  struct statvfs fs {};
  ASSERT_EQ(::statvfs("/", &fs), 0);
  if (At<std::uint32_t>(record, 8) == 0) {
    // The filesystem's size can be compared exactly, but its free space may change between the two
    // readings, so the available bytes are only bounded by the total.
    EXPECT_EQ(At<std::uint64_t>(record, 16), static_cast<std::uint64_t>(fs.f_frsize) * fs.f_blocks);
    EXPECT_GT(At<std::uint64_t>(record, 16), 0u);
    EXPECT_LE(At<std::uint64_t>(record, 24), At<std::uint64_t>(record, 16));
  } else {
    EXPECT_EQ(At<std::uint64_t>(record, 16), 0u);
    EXPECT_EQ(At<std::uint64_t>(record, 24), 0u);
  }
  diro_root_storage_destroy_v1(record);
  diro_root_storage_destroy_v1(nullptr);
}

}  // namespace
