/*
 * Has a native library create a storage record, decodes it and gives the record back to the
 * library. Decoding goes in layers: version and size words first, then status and reserved words,
 * and fromCounts judges the two byte counts last. A failure at one of these steps ends in nullopt.
 */
#include <diro/devices/diro_root_storage_record.h>

#include "little_endian_record.h"
#include "native_library.h"

#include <memory>

namespace diro::devices {
namespace {

constexpr std::size_t kAbiVersionAt = 0;
constexpr std::size_t kStructSizeAt = 4;
constexpr std::size_t kStatusAt = 8;
constexpr std::size_t kReservedAt = 12;
constexpr std::size_t kTotalBytesAt = 16;
constexpr std::size_t kAvailableBytesAt = 24;

constexpr std::uint32_t kStatusValid = 0;

using RootStorageCreate = void* (*)();
using RootStorageDestroy = void (*)(void* record);

}  // namespace

// A full or an empty disk passes: with a total of 100, available may be 0 to 100, while 101 or -1
// is refused.
std::optional<DiroRootStorage> DiroRootStorage::fromCounts(std::int64_t totalBytes,
                                                           std::int64_t availableBytes) {
  if (totalBytes < 1 || totalBytes > kRootStorageMaxBytes || availableBytes < 0 ||
      availableBytes > totalBytes) {
    return std::nullopt;
  }
  return DiroRootStorage(totalBytes, availableBytes);
}

std::optional<DiroRootStorage> decodeDiroRootStorageRecord(const unsigned char* bytes) noexcept {
  const detail::LittleEndianRecord record(bytes);
  // The size word says how much may be read; nothing past it is touched before it checks out.
  if (record.u32(kAbiVersionAt) != kRootStorageAbiVersion ||
      record.u32(kStructSizeAt) != kRootStorageSize) {
    return std::nullopt;
  }
  if (record.u32(kStatusAt) != kStatusValid || record.u32(kReservedAt) != 0) return std::nullopt;
  return DiroRootStorage::fromCounts(record.i64(kTotalBytesAt), record.i64(kAvailableBytesAt));
}

std::optional<DiroRootStorage> readDiroRootStorageLibrary(const std::filesystem::path& path) noexcept {
  try {
    // Declared before the record's owner and so destroyed after it, which keeps the handle open
    // while the destroy function runs.
    const detail::NativeLibrary library(path);
    auto create = library.function<RootStorageCreate>("diro_root_storage_create_v1");
    // Looked up before create() runs, so a missing destroy symbol cannot strand a record.
    auto destroy = library.function<RootStorageDestroy>("diro_root_storage_destroy_v1");
    void* record = create();
    if (!record) return std::nullopt;
    // Freed through the library on every way out, once.
    std::unique_ptr<void, RootStorageDestroy> owned(record, destroy);
    return decodeDiroRootStorageRecord(static_cast<const unsigned char*>(owned.get()));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace diro::devices
