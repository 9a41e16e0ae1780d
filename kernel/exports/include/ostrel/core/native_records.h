/*
 * Fixes the binary layout of both records and stops the build when a checked size or offset moves.
 * A snapshot is a 56-byte header followed by 256 row slots, of which core_count says how many hold
 * data. The constants at the end are the values of its status field.
 */
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// The two fixed-layout records the kernel library hands to the application. Both are
// little-endian, naturally aligned and unpacked; every field has a fixed offset.

static_assert(std::endian::native == std::endian::little, "the records are little-endian");

struct OstrelNativeCoreV1 {
  std::uint32_t cpu_id;
  std::uint32_t sampling_allowed;
  double useful_percent;
  double interrupt_percent;
  double iowait_percent;
  double idle_percent;
  double steal_percent;
};

struct OstrelNativeSnapshotV1 {
  std::uint32_t abi_version;
  std::uint32_t struct_size;
  // 0 valid, 1 baseline, 2 unavailable, 3 denied.
  std::uint32_t status;
  std::uint32_t api_version;
  // These four are zero in a denied record; an unavailable one can still carry them when the
  // observation succeeded but encoding failed.
  std::uint64_t generation;
  std::uint64_t sequence;
  std::uint64_t monotonic_ns;
  std::uint64_t interval_ns;
  std::uint32_t core_count;
  // Takes the four bytes after core_count, so that `cores`, which needs 8-byte alignment for its
  // doubles, starts at 56 without hidden padding.
  std::uint32_t reserved;
  OstrelNativeCoreV1 cores[256];
};

struct DiroRootStorageV1 {
  std::uint32_t abi_version;
  std::uint32_t struct_size;
  // 0 valid, 1 unavailable.
  std::uint32_t status;
  std::uint32_t reserved;
  std::uint64_t total_bytes;
  std::uint64_t available_bytes;
};

static_assert(sizeof(OstrelNativeCoreV1) == 48);
static_assert(offsetof(OstrelNativeCoreV1, useful_percent) == 8);
static_assert(offsetof(OstrelNativeCoreV1, steal_percent) == 40);
// 56 header bytes + 256 rows * 48 bytes = 12344.
static_assert(sizeof(OstrelNativeSnapshotV1) == 12344);
static_assert(offsetof(OstrelNativeSnapshotV1, generation) == 16);
static_assert(offsetof(OstrelNativeSnapshotV1, interval_ns) == 40);
static_assert(offsetof(OstrelNativeSnapshotV1, core_count) == 48);
static_assert(offsetof(OstrelNativeSnapshotV1, cores) == 56);
static_assert(sizeof(DiroRootStorageV1) == 32);
static_assert(offsetof(DiroRootStorageV1, total_bytes) == 16);
static_assert(offsetof(DiroRootStorageV1, available_bytes) == 24);

inline constexpr std::uint32_t kOstrelSnapshotValid = 0;
inline constexpr std::uint32_t kOstrelSnapshotBaseline = 1;
inline constexpr std::uint32_t kOstrelSnapshotUnavailable = 2;
inline constexpr std::uint32_t kOstrelSnapshotDenied = 3;
