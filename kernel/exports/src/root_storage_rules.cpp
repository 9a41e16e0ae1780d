/*
 * Checks raw file system counters and converts them to bytes. Both entry points start from the
 * unavailable record, so rejected counters leave zero sizes.
 */
#include "diro/service/root_storage.h"

namespace diro::service {
namespace {

constexpr std::uint64_t kLargestExactDouble = (std::uint64_t{1} << 53) - 1;

}  // namespace

namespace detail {

void FillUnavailableRootStorage(DiroRootStorageV1& record) noexcept {
  record.abi_version = 1;
  record.struct_size = sizeof(DiroRootStorageV1);
  record.status = 1;
  record.reserved = 0;
  record.total_bytes = 0;
  record.available_bytes = 0;
}

void FillRootStorage(DiroRootStorageV1& record, std::uint64_t fragment_size, std::uint64_t blocks,
                     std::uint64_t free_blocks, std::uint64_t available_blocks) noexcept {
  FillUnavailableRootStorage(record);
  // The zero test must come before the division. Dividing the limit avoids a product that could
  // overflow: with 4096-byte fragments, up to 2^41 - 1 blocks pass. Since available_blocks cannot
  // exceed blocks here, its product fits too.
  const bool valid = fragment_size > 0 && blocks > 0 && blocks >= free_blocks && free_blocks >= available_blocks &&
                     blocks <= kLargestExactDouble / fragment_size;
  if (!valid) return;
  record.status = 0;
  record.total_bytes = fragment_size * blocks;
  record.available_bytes = fragment_size * available_blocks;
}

}  // namespace detail

DiroRootStorageV1 RootStorageFromCounters(std::uint64_t fragment_size, std::uint64_t blocks,
                                          std::uint64_t free_blocks, std::uint64_t available_blocks) noexcept {
  DiroRootStorageV1 record{};
  detail::FillRootStorage(record, fragment_size, blocks, free_blocks, available_blocks);
  return record;
}

}  // namespace diro::service
