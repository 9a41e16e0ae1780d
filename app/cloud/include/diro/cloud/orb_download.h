#pragma once

// The one way to write downloaded bytes into a folder, and the one way to turn a foreign name
// into a path component.
//
// diroSaveOrbDownload streams the bytes into "payload.part" inside a private staging folder
// (".diro-download-XXXXXX") in the destination, insists on exactly the announced byte count,
// checks the account and the destination storage before every step, and only then claims a
// final name that nothing else holds ("report.pdf", then "report (1).pdf" ... "(9999)"), into
// which it copies the staged bytes. Nothing is ever overwritten. On failure it cleans up what
// it made, except on storage whose validation failed: there it deletes nothing but its own
// staging folder, known by its device and inode, and only what it staged in it.

#include <diro/cloud/byte_stream.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace diro::cloud {

// A stream that gives no chunk for this long fails with files::DiroTimeLimitExceeded.
inline constexpr platform::Milliseconds kDiroDownloadIdleLimit{45000};

struct DiroOrbDownloadDependencies {
  // The clock of the idle limits; the system clock when null.
  platform::Clock* clock = nullptr;
};

// Errors: StateError "Account changed" (isCurrent() false at any check), FormatError "Invalid
// download size", StateError "Download exceeded its recorded size" / "Incomplete download" /
// "No available download name" / "Save destination changed", validateDestination's own error
// the first time it fails, the time-out, and the file-system errors unchanged.
platform::Task<std::filesystem::path> diroSaveOrbDownload(
    std::function<bool()> isCurrent, std::filesystem::path destination, std::int64_t sizeBytes,
    std::string fileName, std::shared_ptr<DiroByteStream> stream,
    files::DiroStorageCheck validateDestination = {}, DiroOrbDownloadDependencies dependencies = {});

// One safe path component: the last segment after "/" or "\", every character outside
// [a-zA-Z0-9._ -] replaced by "_" (two for a character beyond the BMP), leading and trailing
// dots and spaces removed, "file" when nothing is left, at most 180 characters keeping an
// extension of up to 24.
std::string diroSafeDownloadName(std::string_view name);

}  // namespace diro::cloud
