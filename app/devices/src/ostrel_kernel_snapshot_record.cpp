/*
 * Turns a native snapshot record into an observation. Binding a library yields a function that
 * creates a record, decodes it and has the library destroy it. The decoder checks the header
 * before it looks at the status, and only a valid status leads on to the rows, one per core.
 * Decoding is all or nothing: one bad field or row makes the whole result unavailable.
 */
#include <diro/devices/ostrel_kernel_snapshot_record.h>

#include "little_endian_record.h"
#include "native_library.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_set>

namespace diro::devices {
namespace {

// Field offsets of the record.
constexpr std::size_t kAbiVersionAt = 0;
constexpr std::size_t kStructSizeAt = 4;
constexpr std::size_t kStatusAt = 8;
constexpr std::size_t kApiVersionAt = 12;
constexpr std::size_t kGenerationAt = 16;
constexpr std::size_t kSequenceAt = 24;
constexpr std::size_t kMonotonicAt = 32;
constexpr std::size_t kIntervalAt = 40;
constexpr std::size_t kCoreCountAt = 48;
constexpr std::size_t kReservedAt = 52;

// Offsets inside a row.
constexpr std::size_t kCpuIdAt = 0;
constexpr std::size_t kSamplingAllowedAt = 4;
constexpr std::size_t kFirstPercentAt = 8;

constexpr std::uint32_t kStatusValid = 0;
constexpr std::uint32_t kStatusBaseline = 1;
constexpr std::uint32_t kStatusDenied = 3;

constexpr std::uint32_t kMaxCpuId = 4095;
constexpr double kPercentSumTolerance = 0.00001;

// The five percentages in row order, with the suffix of each key.
constexpr std::array<const char*, 5> kPercentSuffixes = {
    ".useful_percent", ".interrupt_percent", ".iowait_percent", ".idle_percent",
    ".steal_percent"};

bool validPercent(double value) { return std::isfinite(value) && value >= 0.0 && value <= 100.0; }

// Adds the six keys of one row, or returns false when the row does not check out.
bool appendRow(const detail::LittleEndianRecord& record, std::size_t row,
               std::unordered_set<std::uint32_t>& seenCpus,
               std::vector<OstrelKernelObservation::Entry>& values) {
  // Rows lie back to back, so row 2 starts two row sizes past the rows offset. Within a row,
  // percentage i sits at 8 + 8 * i: the idle one, i = 3, is at 32, and the last ends at 48.
  const std::size_t base = kOstrelSnapshotRowsOffset + kOstrelSnapshotRowSize * row;
  const std::uint32_t cpuId = record.u32(base + kCpuIdAt);
  const std::uint32_t samplingAllowed = record.u32(base + kSamplingAllowedAt);
  if (cpuId > kMaxCpuId || samplingAllowed > 1) return false;
  // A repeated CPU id would add the same keys twice, and find() would see just the first set.
  if (!seenCpus.insert(cpuId).second) return false;

  std::array<double, kPercentSuffixes.size()> percents{};
  double sum = 0.0;
  for (std::size_t i = 0; i < percents.size(); ++i) {
    percents[i] = record.f64(base + kFirstPercentAt + 8 * i);
    if (!validPercent(percents[i])) return false;
    sum += percents[i];
  }
  // Leaves room for rounding in the five doubles: a sum of 100.000001 passes, 100.001 does not.
  if (std::fabs(sum - 100.0) > kPercentSumTolerance) return false;

  // Keys carry the CPU id, not the row number, so ids may have gaps or come in any order: id 3 in
  // row 0 gives "cpu.core3.useful_percent".
  const std::string prefix = "cpu.core" + std::to_string(cpuId);
  for (std::size_t i = 0; i < percents.size(); ++i) {
    values.emplace_back(prefix + kPercentSuffixes[i], percents[i]);
  }
  values.emplace_back(prefix + ".sampling_allowed", samplingAllowed == 1);
  return true;
}

OstrelKernelObservation decodeValid(const detail::LittleEndianRecord& record,
                                    std::uint32_t coreCount) {
  const std::int64_t generation = record.i64(kGenerationAt);
  const std::int64_t sequence = record.i64(kSequenceAt);
  const std::int64_t monotonicNs = record.i64(kMonotonicAt);
  const std::int64_t intervalNs = record.i64(kIntervalAt);
  // The counters were read as signed, so a raw value of 2^63 or more is negative here and is
  // refused along with zero.
  if (coreCount < 1 || generation <= 0 || sequence <= 0 || monotonicNs <= 0 || intervalNs <= 0) {
    return OstrelKernelObservation::unavailable();
  }

  std::vector<OstrelKernelObservation::Entry> values;
  // Five general entries and six per core, so 8 cores reserve 53. Keep this in step with the
  // entries added below and in appendRow.
  values.reserve(5 + 6 * static_cast<std::size_t>(coreCount));
  values.emplace_back("kernel.observation.api", std::int64_t{kOstrelSnapshotApiVersion});
  values.emplace_back("kernel.observation.generation", generation);
  values.emplace_back("kernel.observation.sequence", sequence);
  values.emplace_back("kernel.observation.monotonic_ns", monotonicNs);
  values.emplace_back("kernel.observation.interval_ns", intervalNs);

  std::unordered_set<std::uint32_t> seenCpus;
  for (std::size_t row = 0; row < coreCount; ++row) {
    // The entries gathered so far are dropped with the bad row, so a caller never gets part of the
    // cores.
    if (!appendRow(record, row, seenCpus, values)) return OstrelKernelObservation::unavailable();
  }
  return OstrelKernelObservation::valid(std::move(values));
}

}  // namespace

// Building strings and lists can throw, and an exception leaving a noexcept function ends the
// process, so the catch below turns it into an unavailable result.
OstrelKernelObservation decodeOstrelKernelSnapshot(const unsigned char* bytes) noexcept {
  try {
    const detail::LittleEndianRecord record(bytes);
    // The size word says how much may be read; nothing past it is touched before it checks out.
    if (record.u32(kAbiVersionAt) != kOstrelSnapshotAbiVersion ||
        record.u32(kStructSizeAt) != kOstrelSnapshotSize) {
      return OstrelKernelObservation::unavailable();
    }
    const std::uint32_t status = record.u32(kStatusAt);
    const std::uint32_t coreCount = record.u32(kCoreCountAt);
    // The core count must be bounded before decodeValid uses it as its loop limit, or rows beyond
    // the record would be read.
    if (record.u32(kApiVersionAt) != kOstrelSnapshotApiVersion || record.u32(kReservedAt) != 0 ||
        coreCount > kOstrelSnapshotMaxCores) {
      return OstrelKernelObservation::unavailable();
    }
    // Without a valid status there must be no rows: baseline with a count of 0 is accepted, with 4
    // it is unavailable, as is a status with no constant here, such as 2.
    if (status != kStatusValid) {
      if (coreCount != 0) return OstrelKernelObservation::unavailable();
      if (status == kStatusBaseline) return OstrelKernelObservation::baseline();
      if (status == kStatusDenied) return OstrelKernelObservation::denied();
      return OstrelKernelObservation::unavailable();
    }
    return decodeValid(record, coreCount);
  } catch (...) {
    return OstrelKernelObservation::unavailable();
  }
}

// Decoding copies the values out, so the result stays usable after the record is destroyed on
// return.
OstrelKernelObservation takeOstrelKernelSnapshot(OstrelSnapshotCreate create,
                                                 OstrelSnapshotDestroy destroy,
                                                 std::uint32_t mode) noexcept {
  void* record = create(mode);
  if (!record) return OstrelKernelObservation::unavailable();
  // Freed through the library on every way out, once.
  std::unique_ptr<void, OstrelSnapshotDestroy> owned(record, destroy);
  return decodeOstrelKernelSnapshot(static_cast<const unsigned char*>(owned.get()));
}

// Throws when the library or one of its symbols is missing, whereas the function it returns
// reports failures as unavailable.
OstrelKernelSnapshotFunction bindOstrelKernelLibrary(const std::filesystem::path& path) {
  auto library = std::make_shared<detail::NativeLibrary>(path);
  auto create = library->function<OstrelSnapshotCreate>("ostrel_kernel_snapshot_create_v1");
  auto destroy = library->function<OstrelSnapshotDestroy>("ostrel_kernel_snapshot_destroy_v1");
  // Capturing the library keeps its handle open as long as the two function pointers can be
  // called; the shared pointer lets the closure be copied although NativeLibrary cannot be.
  return [library, create, destroy](std::uint32_t mode) {
    return takeOstrelKernelSnapshot(create, destroy, mode);
  };
}

}  // namespace diro::devices
