#pragma once

// The capacity of the root file system as the kernel library reports it in its root-storage
// record: 32 bytes, little-endian: u32 abi_version (1), u32 struct_size (32), u32 status
// (0 valid, 1 unavailable), u32 reserved (0), u64 total_bytes, u64 available_bytes.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace diro::devices {

inline constexpr std::uint32_t kRootStorageAbiVersion = 1;
inline constexpr std::uint32_t kRootStorageSize = 32;
// 2^53 - 1: the largest count a double holds exactly.
inline constexpr std::int64_t kRootStorageMaxBytes = 9007199254740991;

class DiroRootStorage {
 public:
  // The capacity when 1 <= total <= 2^53 - 1 and 0 <= available <= total; else nothing.
  static std::optional<DiroRootStorage> fromCounts(std::int64_t totalBytes,
                                                   std::int64_t availableBytes);

  std::int64_t totalBytes() const { return totalBytes_; }
  std::int64_t availableBytes() const { return availableBytes_; }
  bool operator==(const DiroRootStorage&) const = default;

 private:
  DiroRootStorage(std::int64_t totalBytes, std::int64_t availableBytes)
      : totalBytes_(totalBytes), availableBytes_(availableBytes) {}

  std::int64_t totalBytes_;
  std::int64_t availableBytes_;
};

// The capacity a record stands for: nothing unless version, size, status and reserved word
// match and the counts are in range. `record` must hold the eight bytes of the version and
// size words; nothing past them is read unless the size word is 32. Never throws.
std::optional<DiroRootStorage> decodeDiroRootStorageRecord(const unsigned char* record) noexcept;

// Opens the library at `path`, takes one record through diro_root_storage_create_v1 and
// frees it through diro_root_storage_destroy_v1 exactly once. Nothing when the library or an
// export is missing, the record is null or it does not check out. Blocking; never throws.
std::optional<DiroRootStorage> readDiroRootStorageLibrary(const std::filesystem::path& path) noexcept;

}  // namespace diro::devices
