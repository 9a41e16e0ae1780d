#pragma once

// How the maps programs write their private files: the content goes to "<target>.pending",
// which is created owner-only (mode 600) from its first byte and never through a link; a
// pending file left by an earlier attempt is cut to nothing and made owner-only again before
// anything is written to it. Once flushed and, where the caller asks, secured by an outside
// step, it is renamed over the target in one step. Any failure removes the pending file,
// leaves the target as it was and throws FileSystemError. The directory must exist.

#include <diro/platform/task.h>

#include <filesystem>
#include <functional>
#include <string>

namespace diro::maps {

struct DiroPendingFileSteps {
  // Makes what was written to `fd` durable: 0, or -1 with errno set; fsync when not given.
  std::function<int(int fd)> flush;
  // Runs on the flushed pending file before the rename; throws to fail the write.
  std::function<platform::Task<void>(std::filesystem::path pending)> secure;
};

std::filesystem::path diroPendingPath(const std::filesystem::path& target);

platform::Task<void> writeThroughPendingFile(std::filesystem::path target, std::string content,
                                             DiroPendingFileSteps steps = {});

}  // namespace diro::maps
