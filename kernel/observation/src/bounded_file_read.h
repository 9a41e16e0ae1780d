#pragma once

#include <cstdint>
#include <string>

#include "ostrel/core/linux_observer.h"

namespace ostrel::core::detail {

// Reads a kernel file opened read-only, non-blocking, without following a link at its last
// component and close-on-exec; it must be a regular file of at most `limit` bytes. Reasons:
// "ok", "open_failed", "not_regular", "read_failed", "read_too_large".
LinuxReadResult ReadBoundedKernelFile(const std::string& path, std::uint64_t limit);

}  // namespace ostrel::core::detail
