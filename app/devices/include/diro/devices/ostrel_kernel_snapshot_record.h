#pragma once

// The CPU snapshot record of the kernel library and how the application checks it. The
// record is little-endian: u32 abi_version (1), u32 struct_size (12,344), u32 status
// (0 valid, 1 baseline, 2 unavailable, 3 denied), u32 api_version (1), u64 generation,
// sequence, monotonic_ns and interval_ns, u32 core_count (0..256), u32 reserved (0), then 256
// rows of 48 bytes from offset 56: u32 cpu_id, u32 sampling_allowed, f64 useful, interrupt,
// iowait, idle and steal percentages. Nothing in it is trusted: every field is checked
// before a value is copied, and anything unexpected reads as "unavailable".

#include <diro/devices/ostrel_kernel_observation.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace diro::devices {

inline constexpr std::uint32_t kOstrelSnapshotAbiVersion = 1;
inline constexpr std::uint32_t kOstrelSnapshotSize = 12344;
inline constexpr std::uint32_t kOstrelSnapshotApiVersion = 1;
inline constexpr std::uint32_t kOstrelSnapshotMaxCores = 256;
inline constexpr std::size_t kOstrelSnapshotRowsOffset = 56;
inline constexpr std::size_t kOstrelSnapshotRowSize = 48;

// The observation a record stands for. `record` must hold at least the eight bytes of the
// version and size words; nothing past them is read unless the size word is 12,344.
// Never throws: a failure is the unavailable observation.
OstrelKernelObservation decodeOstrelKernelSnapshot(const unsigned char* record) noexcept;

// The two snapshot exports as the application calls them.
using OstrelSnapshotCreate = void* (*)(std::uint32_t mode);
using OstrelSnapshotDestroy = void (*)(void* record);

// Calls create(mode), decodes the record and frees it through destroy exactly once on every
// path after a non-null create. A null record is unavailable (nothing to free).
OstrelKernelObservation takeOstrelKernelSnapshot(OstrelSnapshotCreate create,
                                                 OstrelSnapshotDestroy destroy,
                                                 std::uint32_t mode) noexcept;

// Takes one snapshot with the given mode.
using OstrelKernelSnapshotFunction = std::function<OstrelKernelObservation(std::uint32_t mode)>;

// Opens the kernel library at `path` (it then stays loaded for the rest of the process) and
// binds the two snapshot exports. Throws NativeLibraryError when the library or an export is
// missing. Blocking: call it off the main loop.
OstrelKernelSnapshotFunction bindOstrelKernelLibrary(const std::filesystem::path& path);

}  // namespace diro::devices
