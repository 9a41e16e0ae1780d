#pragma once

#include <cstdint>
#include <string>

#include "ostrel/core/linux_observer.h"

namespace ostrel::core::detail {

// Reads a kernel file opened read-only, non-blocking, without following a link at its last
// component and close-on-exec; it must be a regular file of at most `limit` bytes. Reasons:
// "ok", "open_failed", "not_regular", "read_failed", "read_too_large".
LinuxReadResult ReadBoundedKernelFile(const std::string& path, std::uint64_t limit);

// The same read of one of the observer's four kernel files through a descriptor that this
// thread opened on an earlier call and keeps for the next one (`slot` names it, 0 to 3),
// read again from offset 0 each time. The kernel writes these files afresh for every read
// from the start, so the text is what a fresh open would give, without the path walk, the
// open, the fstat and the close. Each of them is written whole by one kernel function, so a
// read that returns less than it asked for has reached the end: no further read is needed
// to see it (a file listed record by record, such as a cgroup's process list, may stop
// short of its end and must not be read this way). A file that failed is opened again on
// the next call.
LinuxReadResult ReadHeldKernelFile(std::size_t slot, const char* path, std::uint64_t limit);

}  // namespace ostrel::core::detail
