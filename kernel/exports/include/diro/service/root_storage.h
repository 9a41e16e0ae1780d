#pragma once

#include <cstdint>

#include "ostrel/core/native_records.h"

namespace diro::service {

// The root-storage record for the given statvfs counters: valid only when the fragment size
// and total are non-zero, total >= free >= available, and the size in bytes stays within
// 2^53 - 1 so that a double holds it exactly.
DiroRootStorageV1 RootStorageFromCounters(std::uint64_t fragment_size, std::uint64_t blocks,
                                          std::uint64_t free_blocks, std::uint64_t available_blocks) noexcept;

namespace detail {
// Writes the record's header and, when the counters pass the rules above, its figures.
void FillRootStorage(DiroRootStorageV1& record, std::uint64_t fragment_size, std::uint64_t blocks,
                     std::uint64_t free_blocks, std::uint64_t available_blocks) noexcept;
// The same with status 1 and zero counts.
void FillUnavailableRootStorage(DiroRootStorageV1& record) noexcept;
}  // namespace detail

}  // namespace diro::service
