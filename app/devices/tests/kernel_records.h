#pragma once

// Builders of the two kernel records, byte by byte, for tests. A fresh builder holds a record
// that checks out; each setter changes one field.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace diro::devices::testing {

class RecordBytes {
 public:
  explicit RecordBytes(std::size_t size) : bytes_(size, 0) {}

  RecordBytes& u32(std::size_t offset, std::uint32_t value) { return put(offset, value, 4); }
  RecordBytes& u64(std::size_t offset, std::uint64_t value) { return put(offset, value, 8); }
  RecordBytes& f64(std::size_t offset, double value) {
    return put(offset, std::bit_cast<std::uint64_t>(value), 8);
  }
  // Cuts or extends the record itself (not its size word).
  RecordBytes& resize(std::size_t size) {
    bytes_.resize(size, 0);
    return *this;
  }
  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  RecordBytes& put(std::size_t offset, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes_.at(offset + i) = (value >> (8 * i)) & 0xFF;
    return *this;
  }

  std::vector<unsigned char> bytes_;
};

// Offsets of the snapshot record.
namespace snapshot {
inline constexpr std::size_t kAbi = 0, kSize = 4, kStatus = 8, kApi = 12, kGeneration = 16,
                             kSequence = 24, kMonotonic = 32, kInterval = 40, kCoreCount = 48,
                             kReserved = 52;
inline constexpr std::size_t row(std::size_t index) { return 56 + 48 * index; }
inline constexpr std::size_t kCpuId = 0, kAllowed = 4, kUseful = 8, kInterrupt = 16,
                             kIowait = 24, kIdle = 32, kSteal = 40;
}  // namespace snapshot

struct SnapshotRow {
  std::uint32_t cpuId;
  std::uint32_t samplingAllowed = 1;
  double useful = 30.0;
  double interrupt = 5.0;
  double iowait = 5.0;
  double idle = 55.0;
  double steal = 5.0;
};

// A record with the given status and header; rows are added with row().
inline RecordBytes snapshotRecord(std::uint32_t status) {
  RecordBytes record(12344);
  record.u32(snapshot::kAbi, 1).u32(snapshot::kSize, 12344).u32(snapshot::kStatus, status);
  record.u32(snapshot::kApi, 1);
  return record;
}

inline RecordBytes& putRow(RecordBytes& record, std::size_t index, const SnapshotRow& row) {
  const std::size_t at = snapshot::row(index);
  record.u32(at + snapshot::kCpuId, row.cpuId).u32(at + snapshot::kAllowed, row.samplingAllowed);
  record.f64(at + snapshot::kUseful, row.useful).f64(at + snapshot::kInterrupt, row.interrupt);
  record.f64(at + snapshot::kIowait, row.iowait).f64(at + snapshot::kIdle, row.idle);
  record.f64(at + snapshot::kSteal, row.steal);
  return record;
}

// A valid record: generation 1, sequence 2, one row per given CPU.
inline RecordBytes validSnapshot(const std::vector<SnapshotRow>& rows) {
  RecordBytes record = snapshotRecord(0);
  record.u64(snapshot::kGeneration, 1).u64(snapshot::kSequence, 2);
  record.u64(snapshot::kMonotonic, 5'000'000'000).u64(snapshot::kInterval, 250'000'000);
  record.u32(snapshot::kCoreCount, static_cast<std::uint32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) putRow(record, i, rows[i]);
  return record;
}

// Offsets of the root-storage record.
namespace root_storage {
inline constexpr std::size_t kAbi = 0, kSize = 4, kStatus = 8, kReserved = 12, kTotal = 16,
                             kAvailable = 24;
}  // namespace root_storage

inline RecordBytes rootStorageRecord(std::uint64_t total, std::uint64_t available) {
  RecordBytes record(32);
  record.u32(root_storage::kAbi, 1).u32(root_storage::kSize, 32).u32(root_storage::kStatus, 0);
  record.u64(root_storage::kTotal, total).u64(root_storage::kAvailable, available);
  return record;
}

}  // namespace diro::devices::testing
